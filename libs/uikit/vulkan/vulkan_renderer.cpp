// The Vulkan renderer: the window's surface from SDL, a swap chain made
// again whenever the window's size changes, and the interface's triangles
// drawn with one pipeline whose texture is chosen per command. (Dear
// ImGui's own Vulkan back end of this version binds its font texture
// alone, and the interface draws many.)
//
// A frame is drawn straight into the swap chain's image that is shown;
// while a line blinks, into an image of the window's size that is kept,
// and copied from there to the one shown, so that the line's box is drawn
// again into the kept image alone. On an X server where Mesa's software
// driver would send the whole image to show it, such a box is read back
// from the kept image and sent to the window alone.
//
// Texture uploads are recorded as they come and go to the graphics card
// with the next frame, in one submission; the frame is waited for only
// when its buffers or textures are next touched (the next frame, an
// upload, a screenshot), so the interface thread builds the next frame
// while the card draws the last. A texture released while the card may
// still read it is destroyed once the card is done.
#include <SDL.h>
#include <SDL_vulkan.h>
#include <vulkan/vulkan.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <span>
#include <string_view>
#include <unordered_map>

#include <fmt/format.h>

#include "qw/base/log.hpp"
#include "renderer.hpp"
#include "x11_boxes.hpp"

namespace qw::uikit {

namespace {

#include "shaders.inc"

std::string result_text(VkResult r) {
  switch (r) {
    case VK_ERROR_OUT_OF_HOST_MEMORY: return "out of host memory";
    case VK_ERROR_OUT_OF_DEVICE_MEMORY: return "out of device memory";
    case VK_ERROR_INITIALIZATION_FAILED: return "initialization failed";
    case VK_ERROR_DEVICE_LOST: return "device lost";
    case VK_ERROR_EXTENSION_NOT_PRESENT: return "extension not present";
    case VK_ERROR_FEATURE_NOT_PRESENT: return "feature not present";
    case VK_ERROR_INCOMPATIBLE_DRIVER: return "no compatible driver";
    case VK_ERROR_SURFACE_LOST_KHR: return "surface lost";
    case VK_ERROR_OUT_OF_DATE_KHR: return "swap chain out of date";
    default: return fmt::format("error {}", static_cast<int>(r));
  }
}

std::unexpected<Error> failed(std::string_view what, VkResult r) {
  return error(fmt::format("{}: {}", what, result_text(r)));
}

bool refused_by_environment() {
  const char* v = std::getenv(kRefuseVulkanDeviceVariable);
  return v && *v && std::string_view(v) != "0";
}

std::string_view device_type_name(VkPhysicalDeviceType t) {
  switch (t) {
    case VK_PHYSICAL_DEVICE_TYPE_INTEGRATED_GPU: return "IntegratedGpu";
    case VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU: return "DiscreteGpu";
    case VK_PHYSICAL_DEVICE_TYPE_VIRTUAL_GPU: return "VirtualGpu";
    case VK_PHYSICAL_DEVICE_TYPE_CPU: return "Cpu";
    default: return "Other";
  }
}

// A device of this type is preferred over one of a lower rank.
int device_rank(VkPhysicalDeviceType t) {
  switch (t) {
    case VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU: return 4;
    case VK_PHYSICAL_DEVICE_TYPE_INTEGRATED_GPU: return 3;
    case VK_PHYSICAL_DEVICE_TYPE_VIRTUAL_GPU: return 2;
    case VK_PHYSICAL_DEVICE_TYPE_CPU: return 1;
    default: return 0;
  }
}

// A buffer the processor writes and reads, with its memory mapped.
struct HostBuffer {
  VkBuffer buffer = VK_NULL_HANDLE;
  VkDeviceMemory memory = VK_NULL_HANDLE;
  VkDeviceSize size = 0;
  void* mapped = nullptr;
};

// The instance and the device all windows share, with what every frame
// uses: the pipeline layout, the samplers and the descriptor pool.
struct VulkanDevice {
  VkInstance instance = VK_NULL_HANDLE;
  VkPhysicalDevice physical = VK_NULL_HANDLE;
  VkDevice device = VK_NULL_HANDLE;
  std::uint32_t family = 0;
  VkQueue queue = VK_NULL_HANDLE;
  VkPhysicalDeviceProperties properties{};
  VkPhysicalDeviceMemoryProperties memory{};
  std::string driver, driver_info;
  // The version the instance was made for (what the device's functions
  // may be of).
  std::uint32_t instance_version = VK_API_VERSION_1_0;
  // Memory of this process taken as the device's own (host memory
  // imported): where the driver has it, with the alignment it needs.
  PFN_vkGetMemoryHostPointerPropertiesEXT host_pointer_properties = nullptr;
  VkDeviceSize host_pointer_alignment = 0;
  VkCommandPool commands = VK_NULL_HANDLE;
  VkDescriptorSetLayout set_layout = VK_NULL_HANDLE;
  VkPipelineLayout pipeline_layout = VK_NULL_HANDLE;
  VkSampler linear = VK_NULL_HANDLE, nearest = VK_NULL_HANDLE;
  VkDescriptorPool descriptors = VK_NULL_HANDLE;
  VkShaderModule vertex = VK_NULL_HANDLE, fragment = VK_NULL_HANDLE;
  // A render pass and its pipeline for each target format and final
  // layout (the swap chain's images, and the screenshots').
  struct Pass {
    VkRenderPass pass = VK_NULL_HANDLE;
    VkPipeline pipeline = VK_NULL_HANDLE;
  };
  std::map<std::tuple<VkFormat, VkImageLayout, bool>, Pass> passes;
  // Passes of one format differ only in what they keep and their layouts,
  // so they share a pipeline (made once: a software driver compiles it).
  std::map<VkFormat, VkPipeline> pipelines;

  VulkanDevice() = default;
  VulkanDevice(const VulkanDevice&) = delete;
  VulkanDevice& operator=(const VulkanDevice&) = delete;
  ~VulkanDevice() {
    if (device) {
      vkDeviceWaitIdle(device);
      for (auto& [key, p] : passes) vkDestroyRenderPass(device, p.pass, nullptr);
      for (auto& [format, pipeline] : pipelines) vkDestroyPipeline(device, pipeline, nullptr);
      vkDestroyShaderModule(device, vertex, nullptr);
      vkDestroyShaderModule(device, fragment, nullptr);
      vkDestroyDescriptorPool(device, descriptors, nullptr);
      vkDestroySampler(device, linear, nullptr);
      vkDestroySampler(device, nearest, nullptr);
      vkDestroyPipelineLayout(device, pipeline_layout, nullptr);
      vkDestroyDescriptorSetLayout(device, set_layout, nullptr);
      vkDestroyCommandPool(device, commands, nullptr);
      vkDestroyDevice(device, nullptr);
    }
    if (instance) vkDestroyInstance(instance, nullptr);
  }

  std::optional<std::uint32_t> memory_type(std::uint32_t allowed, VkMemoryPropertyFlags wanted) const {
    for (std::uint32_t i = 0; i < memory.memoryTypeCount; ++i)
      if ((allowed & (1u << i)) && (memory.memoryTypes[i].propertyFlags & wanted) == wanted) return i;
    return std::nullopt;
  }

  Status allocate(const VkMemoryRequirements& needs, VkMemoryPropertyFlags wanted, VkDeviceMemory& out) const {
    auto type = memory_type(needs.memoryTypeBits, wanted);
    if (!type && (wanted & VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT))
      type = memory_type(needs.memoryTypeBits, wanted & ~VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT);
    if (!type) return error("no memory of the kind needed");
    VkMemoryAllocateInfo info{VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO};
    info.allocationSize = needs.size;
    info.memoryTypeIndex = *type;
    if (VkResult r = vkAllocateMemory(device, &info, nullptr, &out); r != VK_SUCCESS) return failed("memory", r);
    return {};
  }

  Status make_host_buffer(VkDeviceSize size, VkBufferUsageFlags usage, HostBuffer& out) const {
    VkBufferCreateInfo info{VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO};
    info.size = size;
    info.usage = usage;
    info.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
    if (VkResult r = vkCreateBuffer(device, &info, nullptr, &out.buffer); r != VK_SUCCESS) return failed("buffer", r);
    VkMemoryRequirements needs;
    vkGetBufferMemoryRequirements(device, out.buffer, &needs);
    if (auto s = allocate(needs, VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT,
                          out.memory);
        !s) {
      release(out);
      return s;
    }
    vkBindBufferMemory(device, out.buffer, out.memory, 0);
    if (VkResult r = vkMapMemory(device, out.memory, 0, VK_WHOLE_SIZE, 0, &out.mapped); r != VK_SUCCESS) {
      release(out);
      return failed("mapping memory", r);
    }
    out.size = size;
    return {};
  }

  // A buffer of at least `size` bytes, made again larger when it is smaller.
  Status ensure(HostBuffer& b, VkDeviceSize size, VkBufferUsageFlags usage) const {
    if (b.size >= size) return {};
    release(b);
    VkDeviceSize grown = 64 * 1024;
    while (grown < size) grown *= 2;
    return make_host_buffer(grown, usage, b);
  }

  void release(HostBuffer& b) const {
    if (b.buffer) vkDestroyBuffer(device, b.buffer, nullptr);
    if (b.memory) vkFreeMemory(device, b.memory, nullptr);
    b = HostBuffer{};
  }

  // Records commands with `record` into a buffer of their own, runs them
  // and waits until they are done.
  template <class Record>
  Status run_now(Record&& record) const {
    VkCommandBufferAllocateInfo alloc{VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO};
    alloc.commandPool = commands;
    alloc.level = VK_COMMAND_BUFFER_LEVEL_PRIMARY;
    alloc.commandBufferCount = 1;
    VkCommandBuffer cb = VK_NULL_HANDLE;
    if (VkResult r = vkAllocateCommandBuffers(device, &alloc, &cb); r != VK_SUCCESS) return failed("commands", r);
    VkCommandBufferBeginInfo begin{VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO};
    begin.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
    vkBeginCommandBuffer(cb, &begin);
    record(cb);
    vkEndCommandBuffer(cb);
    VkSubmitInfo submit{VK_STRUCTURE_TYPE_SUBMIT_INFO};
    submit.commandBufferCount = 1;
    submit.pCommandBuffers = &cb;
    VkResult r = vkQueueSubmit(queue, 1, &submit, VK_NULL_HANDLE);
    if (r == VK_SUCCESS) r = vkQueueWaitIdle(queue);
    vkFreeCommandBuffers(device, commands, 1, &cb);
    if (r != VK_SUCCESS) return failed("running commands", r);
    return {};
  }

  // `load`: the target's pixels are kept and drawn over (a box drawn
  // again); else it is cleared first.
  Res<Pass> pass_for(VkFormat format, VkImageLayout final_layout, bool load = false) {
    auto key = std::tuple{format, final_layout, load};
    if (auto it = passes.find(key); it != passes.end()) return it->second;
    Pass p;
    VkAttachmentDescription color{};
    color.format = format;
    color.samples = VK_SAMPLE_COUNT_1_BIT;
    color.loadOp = load ? VK_ATTACHMENT_LOAD_OP_LOAD : VK_ATTACHMENT_LOAD_OP_CLEAR;
    color.storeOp = VK_ATTACHMENT_STORE_OP_STORE;
    color.stencilLoadOp = VK_ATTACHMENT_LOAD_OP_DONT_CARE;
    color.stencilStoreOp = VK_ATTACHMENT_STORE_OP_DONT_CARE;
    color.initialLayout = load ? final_layout : VK_IMAGE_LAYOUT_UNDEFINED;
    color.finalLayout = final_layout;
    VkAttachmentReference ref{0, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL};
    VkSubpassDescription subpass{};
    subpass.pipelineBindPoint = VK_PIPELINE_BIND_POINT_GRAPHICS;
    subpass.colorAttachmentCount = 1;
    subpass.pColorAttachments = &ref;
    // The same dependencies for every pass, as passes that share a
    // pipeline or a framebuffer must be alike in them. Before: the image
    // shown waits for its acquisition at this stage, and the kept image was
    // last read by the copy to the image shown. After: an image left for
    // copying is read by a copy only once the pass's writes and its change
    // of layout are done (one left for showing is ordered by the semaphore
    // its presentation waits for).
    VkSubpassDependency dependencies[2] = {};
    dependencies[0].srcSubpass = VK_SUBPASS_EXTERNAL;
    dependencies[0].dstSubpass = 0;
    dependencies[0].srcStageMask = VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT | VK_PIPELINE_STAGE_TRANSFER_BIT;
    dependencies[0].dstStageMask = VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT;
    dependencies[0].dstAccessMask = VK_ACCESS_COLOR_ATTACHMENT_READ_BIT | VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT;
    dependencies[1].srcSubpass = 0;
    dependencies[1].dstSubpass = VK_SUBPASS_EXTERNAL;
    dependencies[1].srcStageMask = VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT;
    dependencies[1].srcAccessMask = VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT;
    dependencies[1].dstStageMask = VK_PIPELINE_STAGE_TRANSFER_BIT;
    dependencies[1].dstAccessMask = VK_ACCESS_TRANSFER_READ_BIT;
    VkRenderPassCreateInfo info{VK_STRUCTURE_TYPE_RENDER_PASS_CREATE_INFO};
    info.attachmentCount = 1;
    info.pAttachments = &color;
    info.subpassCount = 1;
    info.pSubpasses = &subpass;
    info.dependencyCount = 2;
    info.pDependencies = dependencies;
    if (VkResult r = vkCreateRenderPass(device, &info, nullptr, &p.pass); r != VK_SUCCESS)
      return failed("render pass", r);
    if (auto it = pipelines.find(format); it != pipelines.end()) {
      p.pipeline = it->second;
    } else {
      auto pipeline = make_pipeline(p.pass);
      if (!pipeline) {
        vkDestroyRenderPass(device, p.pass, nullptr);
        return std::unexpected(pipeline.error());
      }
      p.pipeline = pipelines[format] = *pipeline;
    }
    passes[key] = p;
    return p;
  }

  Res<VkPipeline> make_pipeline(VkRenderPass pass) const {
    VkPipelineShaderStageCreateInfo stages[2] = {{VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO},
                                                 {VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO}};
    stages[0].stage = VK_SHADER_STAGE_VERTEX_BIT;
    stages[0].module = vertex;
    stages[0].pName = "main";
    stages[1].stage = VK_SHADER_STAGE_FRAGMENT_BIT;
    stages[1].module = fragment;
    stages[1].pName = "main";
    VkVertexInputBindingDescription binding{0, sizeof(ImDrawVert), VK_VERTEX_INPUT_RATE_VERTEX};
    VkVertexInputAttributeDescription attributes[3] = {
        {0, 0, VK_FORMAT_R32G32_SFLOAT, static_cast<std::uint32_t>(offsetof(ImDrawVert, pos))},
        {1, 0, VK_FORMAT_R32G32_SFLOAT, static_cast<std::uint32_t>(offsetof(ImDrawVert, uv))},
        {2, 0, VK_FORMAT_R8G8B8A8_UNORM, static_cast<std::uint32_t>(offsetof(ImDrawVert, col))},
    };
    VkPipelineVertexInputStateCreateInfo input{VK_STRUCTURE_TYPE_PIPELINE_VERTEX_INPUT_STATE_CREATE_INFO};
    input.vertexBindingDescriptionCount = 1;
    input.pVertexBindingDescriptions = &binding;
    input.vertexAttributeDescriptionCount = 3;
    input.pVertexAttributeDescriptions = attributes;
    VkPipelineInputAssemblyStateCreateInfo assembly{VK_STRUCTURE_TYPE_PIPELINE_INPUT_ASSEMBLY_STATE_CREATE_INFO};
    assembly.topology = VK_PRIMITIVE_TOPOLOGY_TRIANGLE_LIST;
    VkPipelineViewportStateCreateInfo viewport{VK_STRUCTURE_TYPE_PIPELINE_VIEWPORT_STATE_CREATE_INFO};
    viewport.viewportCount = 1;
    viewport.scissorCount = 1;
    VkPipelineRasterizationStateCreateInfo raster{VK_STRUCTURE_TYPE_PIPELINE_RASTERIZATION_STATE_CREATE_INFO};
    raster.polygonMode = VK_POLYGON_MODE_FILL;
    raster.cullMode = VK_CULL_MODE_NONE;
    raster.frontFace = VK_FRONT_FACE_COUNTER_CLOCKWISE;
    raster.lineWidth = 1.0f;
    VkPipelineMultisampleStateCreateInfo multisample{VK_STRUCTURE_TYPE_PIPELINE_MULTISAMPLE_STATE_CREATE_INFO};
    multisample.rasterizationSamples = VK_SAMPLE_COUNT_1_BIT;
    // Straight alpha over the frame, as the OpenGL renderer blends; the
    // frame's alpha stays opaque.
    VkPipelineColorBlendAttachmentState blend{};
    blend.blendEnable = VK_TRUE;
    blend.srcColorBlendFactor = VK_BLEND_FACTOR_SRC_ALPHA;
    blend.dstColorBlendFactor = VK_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA;
    blend.colorBlendOp = VK_BLEND_OP_ADD;
    blend.srcAlphaBlendFactor = VK_BLEND_FACTOR_ONE;
    blend.dstAlphaBlendFactor = VK_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA;
    blend.alphaBlendOp = VK_BLEND_OP_ADD;
    blend.colorWriteMask =
        VK_COLOR_COMPONENT_R_BIT | VK_COLOR_COMPONENT_G_BIT | VK_COLOR_COMPONENT_B_BIT | VK_COLOR_COMPONENT_A_BIT;
    VkPipelineColorBlendStateCreateInfo blending{VK_STRUCTURE_TYPE_PIPELINE_COLOR_BLEND_STATE_CREATE_INFO};
    blending.attachmentCount = 1;
    blending.pAttachments = &blend;
    VkPipelineDepthStencilStateCreateInfo depth{VK_STRUCTURE_TYPE_PIPELINE_DEPTH_STENCIL_STATE_CREATE_INFO};
    VkDynamicState dynamic_states[2] = {VK_DYNAMIC_STATE_VIEWPORT, VK_DYNAMIC_STATE_SCISSOR};
    VkPipelineDynamicStateCreateInfo dynamic{VK_STRUCTURE_TYPE_PIPELINE_DYNAMIC_STATE_CREATE_INFO};
    dynamic.dynamicStateCount = 2;
    dynamic.pDynamicStates = dynamic_states;
    VkGraphicsPipelineCreateInfo info{VK_STRUCTURE_TYPE_GRAPHICS_PIPELINE_CREATE_INFO};
    info.stageCount = 2;
    info.pStages = stages;
    info.pVertexInputState = &input;
    info.pInputAssemblyState = &assembly;
    info.pViewportState = &viewport;
    info.pRasterizationState = &raster;
    info.pMultisampleState = &multisample;
    info.pDepthStencilState = &depth;
    info.pColorBlendState = &blending;
    info.pDynamicState = &dynamic;
    info.layout = pipeline_layout;
    info.renderPass = pass;
    VkPipeline pipeline = VK_NULL_HANDLE;
    if (VkResult r = vkCreateGraphicsPipelines(device, VK_NULL_HANDLE, 1, &info, nullptr, &pipeline); r != VK_SUCCESS)
      return failed("pipeline", r);
    return pipeline;
  }
};

Status make_instance(SDL_Window* window, VulkanDevice& d) {
  unsigned count = 0;
  if (!SDL_Vulkan_GetInstanceExtensions(window, &count, nullptr))
    return error(fmt::format("no Vulkan surface for the window: {}", SDL_GetError()));
  std::vector<const char*> extensions(count);
  SDL_Vulkan_GetInstanceExtensions(window, &count, extensions.data());
  std::uint32_t version = VK_API_VERSION_1_0;
  vkEnumerateInstanceVersion(&version);
  VkApplicationInfo app{VK_STRUCTURE_TYPE_APPLICATION_INFO};
  app.pApplicationName = "quirewright";
  app.pEngineName = "qw_uikit";
  app.apiVersion = version >= VK_API_VERSION_1_2 ? VK_API_VERSION_1_2 : VK_API_VERSION_1_0;
  d.instance_version = app.apiVersion;
  VkInstanceCreateInfo info{VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO};
  info.pApplicationInfo = &app;
  info.enabledExtensionCount = count;
  info.ppEnabledExtensionNames = extensions.data();
  if (VkResult r = vkCreateInstance(&info, nullptr, &d.instance); r != VK_SUCCESS) {
    d.instance = VK_NULL_HANDLE;
    return failed("no Vulkan instance", r);
  }
  return {};
}

Status choose_device(VkSurfaceKHR surface, VulkanDevice& d) {
  std::uint32_t count = 0;
  vkEnumeratePhysicalDevices(d.instance, &count, nullptr);
  std::vector<VkPhysicalDevice> devices(count);
  vkEnumeratePhysicalDevices(d.instance, &count, devices.data());
  int best = -1;
  for (VkPhysicalDevice p : devices) {
    VkPhysicalDeviceProperties props;
    vkGetPhysicalDeviceProperties(p, &props);
    std::uint32_t families = 0;
    vkGetPhysicalDeviceQueueFamilyProperties(p, &families, nullptr);
    std::vector<VkQueueFamilyProperties> family(families);
    vkGetPhysicalDeviceQueueFamilyProperties(p, &families, family.data());
    for (std::uint32_t f = 0; f < families; ++f) {
      VkBool32 presents = VK_FALSE;
      vkGetPhysicalDeviceSurfaceSupportKHR(p, f, surface, &presents);
      if (!(family[f].queueFlags & VK_QUEUE_GRAPHICS_BIT) || !presents) continue;
      if (device_rank(props.deviceType) > best) {
        best = device_rank(props.deviceType);
        d.physical = p;
        d.family = f;
        d.properties = props;
      }
      break;
    }
  }
  if (!d.physical) return error(count ? "no Vulkan device draws to this window" : "no Vulkan device");
  vkGetPhysicalDeviceMemoryProperties(d.physical, &d.memory);
  if (d.properties.apiVersion >= VK_API_VERSION_1_2) {
    VkPhysicalDeviceDriverProperties driver{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_DRIVER_PROPERTIES};
    VkPhysicalDeviceProperties2 props2{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_PROPERTIES_2};
    props2.pNext = &driver;
    vkGetPhysicalDeviceProperties2(d.physical, &props2);
    d.driver = driver.driverName;
    d.driver_info = driver.driverInfo;
  } else {
    const std::uint32_t v = d.properties.driverVersion;
    d.driver_info = fmt::format("{}.{}.{}", VK_VERSION_MAJOR(v), VK_VERSION_MINOR(v), VK_VERSION_PATCH(v));
  }
  return {};
}

bool device_has_extension(VkPhysicalDevice physical, std::string_view name) {
  std::uint32_t count = 0;
  vkEnumerateDeviceExtensionProperties(physical, nullptr, &count, nullptr);
  std::vector<VkExtensionProperties> all(count);
  vkEnumerateDeviceExtensionProperties(physical, nullptr, &count, all.data());
  return std::any_of(all.begin(), all.end(), [&](const VkExtensionProperties& e) { return name == e.extensionName; });
}

Status make_device(VulkanDevice& d) {
  if (refused_by_environment())
    return error(fmt::format("the driver refused to make a device ({} is set)", kRefuseVulkanDeviceVariable));
  const float priority = 1.0f;
  VkDeviceQueueCreateInfo queue{VK_STRUCTURE_TYPE_DEVICE_QUEUE_CREATE_INFO};
  queue.queueFamilyIndex = d.family;
  queue.queueCount = 1;
  queue.pQueuePriorities = &priority;
  std::vector<const char*> extensions{VK_KHR_SWAPCHAIN_EXTENSION_NAME};
  // Host memory imported (its external-memory base is core from 1.1),
  // for the boxes a software driver reads back into memory the X server
  // shares.
  const bool host_memory = d.instance_version >= VK_API_VERSION_1_1 && d.properties.apiVersion >= VK_API_VERSION_1_1 &&
                           d.properties.deviceType == VK_PHYSICAL_DEVICE_TYPE_CPU &&
                           device_has_extension(d.physical, VK_EXT_EXTERNAL_MEMORY_HOST_EXTENSION_NAME);
  if (host_memory) extensions.push_back(VK_EXT_EXTERNAL_MEMORY_HOST_EXTENSION_NAME);
  VkDeviceCreateInfo info{VK_STRUCTURE_TYPE_DEVICE_CREATE_INFO};
  info.queueCreateInfoCount = 1;
  info.pQueueCreateInfos = &queue;
  info.enabledExtensionCount = static_cast<std::uint32_t>(extensions.size());
  info.ppEnabledExtensionNames = extensions.data();
  if (VkResult r = vkCreateDevice(d.physical, &info, nullptr, &d.device); r != VK_SUCCESS) {
    d.device = VK_NULL_HANDLE;
    return failed("no Vulkan device", r);
  }
  vkGetDeviceQueue(d.device, d.family, 0, &d.queue);
  if (host_memory) {
    VkPhysicalDeviceExternalMemoryHostPropertiesEXT host{
        VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_EXTERNAL_MEMORY_HOST_PROPERTIES_EXT};
    VkPhysicalDeviceProperties2 props2{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_PROPERTIES_2};
    props2.pNext = &host;
    vkGetPhysicalDeviceProperties2(d.physical, &props2);
    d.host_pointer_alignment = host.minImportedHostPointerAlignment;
    d.host_pointer_properties = reinterpret_cast<PFN_vkGetMemoryHostPointerPropertiesEXT>(
        vkGetDeviceProcAddr(d.device, "vkGetMemoryHostPointerPropertiesEXT"));
  }

  VkCommandPoolCreateInfo pool{VK_STRUCTURE_TYPE_COMMAND_POOL_CREATE_INFO};
  pool.flags = VK_COMMAND_POOL_CREATE_RESET_COMMAND_BUFFER_BIT;
  pool.queueFamilyIndex = d.family;
  if (VkResult r = vkCreateCommandPool(d.device, &pool, nullptr, &d.commands); r != VK_SUCCESS)
    return failed("command pool", r);

  VkDescriptorSetLayoutBinding binding{};
  binding.binding = 0;
  binding.descriptorType = VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER;
  binding.descriptorCount = 1;
  binding.stageFlags = VK_SHADER_STAGE_FRAGMENT_BIT;
  VkDescriptorSetLayoutCreateInfo set{VK_STRUCTURE_TYPE_DESCRIPTOR_SET_LAYOUT_CREATE_INFO};
  set.bindingCount = 1;
  set.pBindings = &binding;
  if (VkResult r = vkCreateDescriptorSetLayout(d.device, &set, nullptr, &d.set_layout); r != VK_SUCCESS)
    return failed("descriptor layout", r);
  VkPushConstantRange push{VK_SHADER_STAGE_VERTEX_BIT, 0, sizeof(float) * 4};
  VkPipelineLayoutCreateInfo layout{VK_STRUCTURE_TYPE_PIPELINE_LAYOUT_CREATE_INFO};
  layout.setLayoutCount = 1;
  layout.pSetLayouts = &d.set_layout;
  layout.pushConstantRangeCount = 1;
  layout.pPushConstantRanges = &push;
  if (VkResult r = vkCreatePipelineLayout(d.device, &layout, nullptr, &d.pipeline_layout); r != VK_SUCCESS)
    return failed("pipeline layout", r);

  for (auto [filter, out] : {std::pair{VK_FILTER_LINEAR, &d.linear}, std::pair{VK_FILTER_NEAREST, &d.nearest}}) {
    VkSamplerCreateInfo sampler{VK_STRUCTURE_TYPE_SAMPLER_CREATE_INFO};
    sampler.magFilter = sampler.minFilter = filter;
    sampler.mipmapMode = VK_SAMPLER_MIPMAP_MODE_NEAREST;
    sampler.addressModeU = sampler.addressModeV = sampler.addressModeW = VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE;
    // One level, and no level of detail to work out per pixel: a software
    // driver skips that work where the lowest and highest level are one.
    sampler.maxLod = 0.0f;
    if (VkResult r = vkCreateSampler(d.device, &sampler, nullptr, out); r != VK_SUCCESS) return failed("sampler", r);
  }

  // One descriptor a texture; the interface keeps a few hundred at most
  // (pages, thumbnails, swatches).
  constexpr std::uint32_t kTextures = 8192;
  VkDescriptorPoolSize size{VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER, kTextures};
  VkDescriptorPoolCreateInfo descriptors{VK_STRUCTURE_TYPE_DESCRIPTOR_POOL_CREATE_INFO};
  descriptors.flags = VK_DESCRIPTOR_POOL_CREATE_FREE_DESCRIPTOR_SET_BIT;
  descriptors.maxSets = kTextures;
  descriptors.poolSizeCount = 1;
  descriptors.pPoolSizes = &size;
  if (VkResult r = vkCreateDescriptorPool(d.device, &descriptors, nullptr, &d.descriptors); r != VK_SUCCESS)
    return failed("descriptor pool", r);

  for (auto [code, bytes, out] : {std::tuple{kInterfaceVertex, sizeof kInterfaceVertex, &d.vertex},
                                  std::tuple{kInterfaceFragment, sizeof kInterfaceFragment, &d.fragment}}) {
    VkShaderModuleCreateInfo shader{VK_STRUCTURE_TYPE_SHADER_MODULE_CREATE_INFO};
    shader.codeSize = bytes;
    shader.pCode = code;
    if (VkResult r = vkCreateShaderModule(d.device, &shader, nullptr, out); r != VK_SUCCESS)
      return failed("shader", r);
  }
  return {};
}

// The device of the windows open now; made with the first.
std::weak_ptr<VulkanDevice>& shared_device() {
  static std::weak_ptr<VulkanDevice> device;
  return device;
}

struct Texture {
  VkImage image = VK_NULL_HANDLE;
  VkDeviceMemory memory = VK_NULL_HANDLE;
  VkImageView view = VK_NULL_HANDLE;
  VkDescriptorSet set = VK_NULL_HANDLE;
  int width = 0, height = 0, channels = 4;
};

void transition(VkCommandBuffer cb, VkImage image, VkImageLayout from, VkImageLayout to, VkAccessFlags src_access,
                VkAccessFlags dst_access, VkPipelineStageFlags src_stage, VkPipelineStageFlags dst_stage) {
  VkImageMemoryBarrier barrier{VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER};
  barrier.oldLayout = from;
  barrier.newLayout = to;
  barrier.srcAccessMask = src_access;
  barrier.dstAccessMask = dst_access;
  barrier.srcQueueFamilyIndex = barrier.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
  barrier.image = image;
  barrier.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
  vkCmdPipelineBarrier(cb, src_stage, dst_stage, 0, 0, nullptr, 0, nullptr, 1, &barrier);
}

class VulkanRenderer final : public Renderer {
 public:
  static Res<std::unique_ptr<Renderer>> open(SDL_Window* window) {
    std::unique_ptr<VulkanRenderer> r(new VulkanRenderer());
    r->window_ = window;
    if (auto s = r->start(); !s) return std::unexpected(s.error());
    return std::unique_ptr<Renderer>(std::move(r));
  }

  ~VulkanRenderer() override {
    if (!d_) return;
    if (d_->device) {
      vkDeviceWaitIdle(d_->device);
      for (auto& [id, t] : textures_) destroy(t);
      if (white_) destroy(white_);
      for (Texture& t : retired_) destroy_parts(t);
      if (uploads_) vkFreeCommandBuffers(d_->device, d_->commands, 1, &uploads_);
      release_swapchain(swapchain_);
      for (VkSemaphore s : rendered_) vkDestroySemaphore(d_->device, s, nullptr);
      if (acquired_) vkDestroySemaphore(d_->device, acquired_, nullptr);
      if (fence_) vkDestroyFence(d_->device, fence_, nullptr);
      if (frame_commands_) vkFreeCommandBuffers(d_->device, d_->commands, 1, &frame_commands_);
      d_->release(vertices_);
      d_->release(indices_);
      d_->release(staging_);
      d_->release(box_pixels_);
      release_shared_boxes();
    }
    if (surface_) vkDestroySurfaceKHR(d_->instance, surface_, nullptr);
    if (ImGui::GetCurrentContext()) ImGui::GetIO().BackendFlags &= ~ImGuiBackendFlags_RendererHasVtxOffset;
  }

  std::optional<GraphicsBackend> backend() const override { return GraphicsBackend::vulkan; }

  GraphicsAdapter adapter() const override {
    GraphicsAdapter a;
    a.name = d_->properties.deviceName;
    a.backend = "vulkan";
    a.device_type = std::string(device_type_name(d_->properties.deviceType));
    a.driver = d_->driver;
    a.driver_info = d_->driver_info;
    return a;
  }

  int max_texture_side() const override { return static_cast<int>(d_->properties.limits.maxImageDimension2D); }

  void drawable_size(int& width, int& height) const override { SDL_Vulkan_GetDrawableSize(window_, &width, &height); }

  Res<unsigned> upload_texture(unsigned id, int width, int height, int channels, const std::uint8_t* pixels,
                               TextureFilter filter) override {
    // The texture's descriptor is written again below: no frame may be
    // reading it.
    settle();
    Texture* t = find(id);
    const bool fresh = !t;
    if (fresh) t = new Texture();
    if (t->image && (t->width != width || t->height != height || t->channels != channels)) {
      // Uploads not yet run may still write the old image.
      if (uploading_) {
        Texture old;
        old.image = t->image;
        old.memory = t->memory;
        old.view = t->view;
        retired_.push_back(old);
        t->image = VK_NULL_HANDLE;
        t->memory = VK_NULL_HANDLE;
        t->view = VK_NULL_HANDLE;
      } else {
        destroy_image(*t);
      }
    }
    if (!t->image) {
      if (auto s = make_image(*t, width, height, channels); !s) {
        if (fresh) delete t;
        return std::unexpected(s.error());
      }
    }
    if (auto s = write_set(*t, filter); !s) {
      if (fresh) destroy(t);
      return std::unexpected(s.error());
    }
    if (auto s = copy_in(*t, 0, 0, width, height, pixels, width, true); !s) {
      if (fresh) destroy(t);
      return std::unexpected(s.error());
    }
    if (fresh) {
      id = next_id_++;
      textures_[id] = t;
    }
    return id;
  }

  Status update_texture(unsigned id, int channels, int x, int y, int width, int height, const std::uint8_t* pixels,
                        int row_pixels) override {
    Texture* t = find(id);
    if (!t) return error("no such texture");
    return copy_in(*t, x, y, width, height, pixels, row_pixels > 0 ? row_pixels : width, false);
  }

  void release_texture(unsigned id) override {
    if (Texture* t = find(id)) {
      textures_.erase(id);
      if (in_flight_ || uploading_) {
        retired_.push_back(*t);
        delete t;
      } else {
        destroy(t);
      }
    }
  }

  bool draw(ImDrawData& data, bool keep) override {
    drawn_ = false;
    // The last frame's buffers, image and semaphore are used again.
    settle();
    const int fb_width = static_cast<int>(data.DisplaySize.x * data.FramebufferScale.x);
    const int fb_height = static_cast<int>(data.DisplaySize.y * data.FramebufferScale.y);
    if (fb_width <= 0 || fb_height <= 0) return skip_frame();  // minimised
    int dw = 0, dh = 0;
    drawable_size(dw, dh);
    if (!swapchain_.chain || stale_ || static_cast<std::uint32_t>(dw) != swapchain_.extent.width ||
        static_cast<std::uint32_t>(dh) != swapchain_.extent.height)
      if (!remake_swapchain()) return skip_frame();
    if (!swapchain_.chain || !acquire()) return skip_frame();
    vkResetCommandBuffer(frame_commands_, 0);
    VkCommandBufferBeginInfo begin{VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO};
    begin.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
    vkBeginCommandBuffer(frame_commands_, &begin);
    // Should the triangles' buffers not be had, the kept image is shown as
    // it was (or, drawn straight or with nothing kept, the clear grey): the
    // image shown must still be made ready for showing.
    if (keep) {
      if (!record(frame_commands_, data, swapchain_.clear, swapchain_.kept_framebuffer, swapchain_.extent, {}) &&
          !kept_drawn_)
        clear_only(frame_commands_, swapchain_.clear, swapchain_.kept_framebuffer, swapchain_.extent);
      show_kept(frame_commands_);
    } else if (!record(frame_commands_, data, swapchain_.shown, swapchain_.framebuffers[image_], swapchain_.extent,
                       {})) {
      clear_only(frame_commands_, swapchain_.shown, swapchain_.framebuffers[image_], swapchain_.extent);
    }
    vkEndCommandBuffer(frame_commands_);
    if (!submit_frame(keep ? VK_PIPELINE_STAGE_TRANSFER_BIT : VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT))
      return false;
    kept_drawn_ = keep;
    return keep;
  }

  // The frame was kept as it was: nothing to show, and a failed upload is logged by skip_frame.
  void frame_unchanged() override { (void)skip_frame(); }

  // No frame is drawn now: the uploads waiting for one run alone.
  bool skip_frame() {
    if (auto s = flush_uploads(); !s)
      log::warn("quirewright::gpu", "graphics: textures waiting for the frame cannot be uploaded: {}", s.error().message);
    return false;
  }

  // Submits the uploads recorded since the last submission and the frame's
  // commands, which wait for the acquired image (at `wait_stage`, where
  // they first write it) and signal its presentation; without a stage they
  // draw into the kept image alone, and no image of the swap chain is
  // waited for or shown.
  bool submit_frame(std::optional<VkPipelineStageFlags> wait_stage) {
    VkCommandBuffer buffers[2];
    std::uint32_t count = 0;
    if (uploading_) {
      vkEndCommandBuffer(uploads_);
      buffers[count++] = uploads_;
    }
    buffers[count++] = frame_commands_;
    VkSubmitInfo submit{VK_STRUCTURE_TYPE_SUBMIT_INFO};
    if (wait_stage) {
      submit.waitSemaphoreCount = 1;
      submit.pWaitSemaphores = &acquired_;
      submit.pWaitDstStageMask = &*wait_stage;
      submit.signalSemaphoreCount = 1;
      submit.pSignalSemaphores = &rendered_[image_];
    }
    submit.commandBufferCount = count;
    submit.pCommandBuffers = buffers;
    vkResetFences(d_->device, 1, &fence_);
    const VkResult r = vkQueueSubmit(d_->queue, 1, &submit, fence_);
    uploading_ = false;
    if (r != VK_SUCCESS) {
      stale_ = true;
      return false;
    }
    in_flight_ = true;
    drawn_ = wait_stage.has_value();
    return true;
  }

  // Whether boxes drawn again go to the window alone: there is a writer,
  // and the kept image's bytes are what it sends.
  bool sends_boxes_alone() const {
    return box_writer_ &&
           (swapchain_.format == VK_FORMAT_B8G8R8A8_UNORM || swapchain_.format == VK_FORMAT_B8G8R8A8_SRGB);
  }

  // Copies the boxes `rects_` of the kept image (left ready for copying by
  // the pass that drew them) one after another into `into` (the shared
  // boxes' or `box_pixels_`'s buffer), for the processor to read.
  void read_boxes_back(VkCommandBuffer cb, VkBuffer into) {
    box_copies_.clear();
    VkDeviceSize offset = 0;
    for (const VkRect2D& r : rects_) {
      VkBufferImageCopy copy{};
      copy.bufferOffset = offset;
      copy.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
      copy.imageOffset = {r.offset.x, r.offset.y, 0};
      copy.imageExtent = {r.extent.width, r.extent.height, 1};
      box_copies_.push_back(copy);
      offset += static_cast<VkDeviceSize>(r.extent.width) * r.extent.height * 4;
    }
    vkCmdCopyImageToBuffer(cb, swapchain_.kept.image, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, into,
                           static_cast<std::uint32_t>(box_copies_.size()), box_copies_.data());
    VkMemoryBarrier readable{VK_STRUCTURE_TYPE_MEMORY_BARRIER};
    readable.srcAccessMask = VK_ACCESS_TRANSFER_WRITE_BIT;
    readable.dstAccessMask = VK_ACCESS_HOST_READ_BIT;
    vkCmdPipelineBarrier(cb, VK_PIPELINE_STAGE_TRANSFER_BIT, VK_PIPELINE_STAGE_HOST_BIT, 0, 1, &readable, 0, nullptr, 0,
                         nullptr);
  }

  // Sends the boxes read back to the window: from the memory the server
  // shares (`shared`), else over the connection.
  void send_boxes(bool shared) {
    const auto* pixels = static_cast<const std::uint8_t*>(box_pixels_.mapped);
    for (const VkBufferImageCopy& c : box_copies_) {
      const int width = static_cast<int>(c.imageExtent.width), height = static_cast<int>(c.imageExtent.height);
      if (shared)
        box_writer_->put_shared(c.imageOffset.x, c.imageOffset.y, width, height, c.bufferOffset);
      else
        box_writer_->put(c.imageOffset.x, c.imageOffset.y, width, height, pixels + c.bufferOffset, width * 4);
    }
    box_writer_->flush();
  }

  // Memory the X server shares for `bytes` of boxes read back (made again,
  // larger, when it has less), imported as the device's, so that the
  // copies write where the server reads and no pixel is sent over the
  // connection; false where the server or the driver shares none. No
  // submission may be reading the memory held now.
  bool share_boxes(VkDeviceSize bytes) {
    if (shared_boxes_.size >= bytes) return true;
    if (imports_no_boxes_ || !d_->host_pointer_properties) return false;
    release_shared_boxes();
    const VkDeviceSize alignment = std::max<VkDeviceSize>(d_->host_pointer_alignment, 1);
    VkDeviceSize grown = 64 * 1024;
    while (grown < bytes || grown % alignment != 0) grown *= 2;
    std::uint8_t* memory = box_writer_->share(static_cast<std::size_t>(grown), static_cast<std::size_t>(alignment));
    if (!memory) return false;
    if (!import_boxes(memory, grown)) {
      // Not asked again: the driver takes no memory of this kind.
      imports_no_boxes_ = true;
      release_shared_boxes();
      box_writer_->share(0, 0);
      return false;
    }
    return true;
  }

  // The buffer of `size` bytes over `memory`, this process's own.
  bool import_boxes(std::uint8_t* memory, VkDeviceSize size) {
    VkMemoryHostPointerPropertiesEXT host{VK_STRUCTURE_TYPE_MEMORY_HOST_POINTER_PROPERTIES_EXT};
    if (d_->host_pointer_properties(d_->device, VK_EXTERNAL_MEMORY_HANDLE_TYPE_HOST_ALLOCATION_BIT_EXT, memory,
                                    &host) != VK_SUCCESS)
      return false;
    VkExternalMemoryBufferCreateInfo external{VK_STRUCTURE_TYPE_EXTERNAL_MEMORY_BUFFER_CREATE_INFO};
    external.handleTypes = VK_EXTERNAL_MEMORY_HANDLE_TYPE_HOST_ALLOCATION_BIT_EXT;
    VkBufferCreateInfo info{VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO};
    info.pNext = &external;
    info.size = size;
    info.usage = VK_BUFFER_USAGE_TRANSFER_DST_BIT;
    info.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
    if (vkCreateBuffer(d_->device, &info, nullptr, &shared_boxes_.buffer) != VK_SUCCESS) {
      shared_boxes_.buffer = VK_NULL_HANDLE;
      return false;
    }
    VkMemoryRequirements needs;
    vkGetBufferMemoryRequirements(d_->device, shared_boxes_.buffer, &needs);
    const auto type = d_->memory_type(needs.memoryTypeBits & host.memoryTypeBits,
                                      VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT);
    if (!type || needs.size > size) return false;
    VkImportMemoryHostPointerInfoEXT import{VK_STRUCTURE_TYPE_IMPORT_MEMORY_HOST_POINTER_INFO_EXT};
    import.handleType = VK_EXTERNAL_MEMORY_HANDLE_TYPE_HOST_ALLOCATION_BIT_EXT;
    import.pHostPointer = memory;
    VkMemoryAllocateInfo allocate{VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO};
    allocate.pNext = &import;
    allocate.allocationSize = size;
    allocate.memoryTypeIndex = *type;
    if (vkAllocateMemory(d_->device, &allocate, nullptr, &shared_boxes_.memory) != VK_SUCCESS) {
      shared_boxes_.memory = VK_NULL_HANDLE;
      return false;
    }
    if (vkBindBufferMemory(d_->device, shared_boxes_.buffer, shared_boxes_.memory, 0) != VK_SUCCESS) return false;
    shared_boxes_.size = size;
    return true;
  }

  void release_shared_boxes() {
    if (shared_boxes_.buffer) vkDestroyBuffer(d_->device, shared_boxes_.buffer, nullptr);
    if (shared_boxes_.memory) vkFreeMemory(d_->device, shared_boxes_.memory, nullptr);
    shared_boxes_ = SharedBoxes{};
  }

  // Waits until the card has run the last submission; then the staging
  // memory and the released textures are free again, unless uploads
  // recorded since still use them.
  void settle() {
    if (in_flight_) {
      vkWaitForFences(d_->device, 1, &fence_, VK_TRUE, UINT64_MAX);
      in_flight_ = false;
    }
    if (uploading_) return;
    staged_ = 0;
    // A page's image passes through once; its size is not kept as spare.
    if (staging_.size > kKeptStaging) d_->release(staging_);
    for (Texture& t : retired_) destroy_parts(t);
    retired_.clear();
  }

  // Runs the uploads recorded since the last submission now, and waits.
  Status flush_uploads() {
    settle();
    if (!uploading_) return {};
    vkEndCommandBuffer(uploads_);
    uploading_ = false;
    VkSubmitInfo submit{VK_STRUCTURE_TYPE_SUBMIT_INFO};
    submit.commandBufferCount = 1;
    submit.pCommandBuffers = &uploads_;
    vkResetFences(d_->device, 1, &fence_);
    if (VkResult r = vkQueueSubmit(d_->queue, 1, &submit, fence_); r != VK_SUCCESS) {
      settle();
      return failed("uploading textures", r);
    }
    in_flight_ = true;
    settle();
    return {};
  }


  // Acquires the swap chain's next image into `image_`; false when there
  // is none to draw into now. `remake`: a swap chain out of date is made
  // again at once (a whole frame follows; a box cannot be drawn alone into
  // a new kept image).
  bool acquire(bool remake = true) {
    VkResult r = vkAcquireNextImageKHR(d_->device, swapchain_.chain, UINT64_MAX, acquired_, VK_NULL_HANDLE, &image_);
    if (r == VK_ERROR_OUT_OF_DATE_KHR && remake) {
      if (!remake_swapchain() || !swapchain_.chain) return false;
      r = vkAcquireNextImageKHR(d_->device, swapchain_.chain, UINT64_MAX, acquired_, VK_NULL_HANDLE, &image_);
    }
    if (r != VK_SUCCESS && r != VK_SUBOPTIMAL_KHR) {
      stale_ = true;
      return false;
    }
    if (r == VK_SUBOPTIMAL_KHR) stale_ = true;
    return true;
  }

  // Copies the kept image, once drawn, to the acquired one for showing.
  // (The pass that drew it made its pixels ready for the copy.)
  void show_kept(VkCommandBuffer cb) {
    VkImage shown = swapchain_.images[image_];
    transition(cb, shown, VK_IMAGE_LAYOUT_UNDEFINED, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 0,
               VK_ACCESS_TRANSFER_WRITE_BIT, VK_PIPELINE_STAGE_TRANSFER_BIT, VK_PIPELINE_STAGE_TRANSFER_BIT);
    VkImageCopy region{};
    region.srcSubresource = region.dstSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
    region.extent = {swapchain_.extent.width, swapchain_.extent.height, 1};
    vkCmdCopyImage(cb, swapchain_.kept.image, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, shown,
                   VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1, &region);
    transition(cb, shown, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, VK_IMAGE_LAYOUT_PRESENT_SRC_KHR,
               VK_ACCESS_TRANSFER_WRITE_BIT, 0, VK_PIPELINE_STAGE_TRANSFER_BIT, VK_PIPELINE_STAGE_BOTTOM_OF_PIPE_BIT);
  }

  void present() override {
    if (!drawn_) return;
    drawn_ = false;
    VkPresentInfoKHR info{VK_STRUCTURE_TYPE_PRESENT_INFO_KHR};
    info.waitSemaphoreCount = 1;
    info.pWaitSemaphores = &rendered_[image_];
    info.swapchainCount = 1;
    info.pSwapchains = &swapchain_.chain;
    info.pImageIndices = &image_;
    VkResult r = vkQueuePresentKHR(d_->queue, &info);
    if (r == VK_ERROR_OUT_OF_DATE_KHR || r == VK_SUBOPTIMAL_KHR) stale_ = true;
  }

  // Records the move of the kept image's pixels of the shift's box, band
  // by band (a copy onto itself is not allowed); the last pass left the
  // image ready for copying, and the next one draws over it.
  void move_pixels(VkCommandBuffer cb, const FrameShift& shift, std::span<const PixelBox> bands) {
    const VkImage kept = swapchain_.kept.image;
    transition(cb, kept, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, VK_IMAGE_LAYOUT_GENERAL, 0,
               VK_ACCESS_TRANSFER_READ_BIT | VK_ACCESS_TRANSFER_WRITE_BIT, VK_PIPELINE_STAGE_TRANSFER_BIT,
               VK_PIPELINE_STAGE_TRANSFER_BIT);
    for (std::size_t i = 0; i < bands.size(); ++i) {
      if (i > 0) {
        // The band read next is the one written last.
        VkMemoryBarrier written{VK_STRUCTURE_TYPE_MEMORY_BARRIER};
        written.srcAccessMask = VK_ACCESS_TRANSFER_WRITE_BIT;
        written.dstAccessMask = VK_ACCESS_TRANSFER_READ_BIT | VK_ACCESS_TRANSFER_WRITE_BIT;
        vkCmdPipelineBarrier(cb, VK_PIPELINE_STAGE_TRANSFER_BIT, VK_PIPELINE_STAGE_TRANSFER_BIT, 0, 1, &written, 0,
                             nullptr, 0, nullptr);
      }
      const PixelBox& b = bands[i];
      VkImageCopy region{};
      region.srcSubresource = region.dstSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
      region.srcOffset = {b.x0 - shift.dx, b.y0 - shift.dy, 0};
      region.dstOffset = {b.x0, b.y0, 0};
      region.extent = {static_cast<std::uint32_t>(b.x1 - b.x0), static_cast<std::uint32_t>(b.y1 - b.y0), 1};
      vkCmdCopyImage(cb, kept, VK_IMAGE_LAYOUT_GENERAL, kept, VK_IMAGE_LAYOUT_GENERAL, 1, &region);
    }
    // The pass that draws the boxes loads what the copies wrote.
    transition(cb, kept, VK_IMAGE_LAYOUT_GENERAL, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, VK_ACCESS_TRANSFER_WRITE_BIT,
               VK_ACCESS_COLOR_ATTACHMENT_READ_BIT | VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT,
               VK_PIPELINE_STAGE_TRANSFER_BIT, VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT);
  }

  bool redraw_boxes(ImDrawData& data, std::span<const PixelBox> boxes, std::span<const PixelBox> opaque,
                    const FrameShift* shift) override {
    settle();
    // A frame drawn straight to the window left the kept image behind.
    if (!kept_drawn_) return false;
    const int fb_width = static_cast<int>(data.DisplaySize.x * data.FramebufferScale.x);
    const int fb_height = static_cast<int>(data.DisplaySize.y * data.FramebufferScale.y);
    // The kept image is of another size once the window was resized.
    if (!swapchain_.chain || stale_ || static_cast<std::uint32_t>(fb_width) != swapchain_.extent.width ||
        static_cast<std::uint32_t>(fb_height) != swapchain_.extent.height)
      return false;
    rects_.clear();
    VkDeviceSize box_bytes = 0;
    for (const PixelBox& b : boxes) {
      // Inside the image, which a box read back must be.
      const int x0 = std::max(b.x0, 0), y0 = std::max(b.y0, 0);
      const int x1 = std::min(b.x1, fb_width), y1 = std::min(b.y1, fb_height);
      if (x1 <= x0 || y1 <= y0) continue;
      rects_.push_back({{x0, y0}, {static_cast<std::uint32_t>(x1 - x0), static_cast<std::uint32_t>(y1 - y0)}});
      box_bytes += static_cast<VkDeviceSize>(x1 - x0) * static_cast<VkDeviceSize>(y1 - y0) * 4;
    }
    const PixelBox moved = shift ? shift->kept() : PixelBox{};
    if (shift) {
      if (moved.x0 < 0 || moved.y0 < 0 || moved.x1 > fb_width || moved.y1 > fb_height ||
          !shift->bands(bands_, kMostShiftBands))
        return false;
      box_bytes += static_cast<VkDeviceSize>(moved.area()) * 4;
    }
    const bool shared = sends_boxes_alone() && box_bytes > 0 && share_boxes(box_bytes);
    const bool to_window = shared || (sends_boxes_alone() && box_bytes > 0 &&
                                      d_->ensure(box_pixels_, box_bytes, VK_BUFFER_USAGE_TRANSFER_DST_BIT).has_value());
    if (!to_window && !acquire(false)) return false;
    vkResetCommandBuffer(frame_commands_, 0);
    VkCommandBufferBeginInfo begin{VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO};
    begin.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
    vkBeginCommandBuffer(frame_commands_, &begin);
    if (shift) move_pixels(frame_commands_, *shift, bands_);
    // Without room for the triangles the kept image stays as it was, and
    // so does what it shows.
    const bool recorded =
        record(frame_commands_, data, swapchain_.load, swapchain_.kept_framebuffer, swapchain_.extent, rects_, opaque);
    // The moved pixels are shown with the boxes.
    if (shift)
      rects_.push_back({{moved.x0, moved.y0},
                        {static_cast<std::uint32_t>(moved.x1 - moved.x0), static_cast<std::uint32_t>(moved.y1 - moved.y0)}});
    if (to_window) {
      if (recorded) read_boxes_back(frame_commands_, shared ? shared_boxes_.buffer : box_pixels_.buffer);
      vkEndCommandBuffer(frame_commands_);
      // The boxes read back last are not written over before the server
      // has read them.
      if (shared) box_writer_->wait_read();
      if (!submit_frame(std::nullopt)) return false;
      // The boxes are sent once drawn, as the driver sends a whole image
      // once it is drawn.
      settle();
      if (recorded) send_boxes(shared);
      return recorded;
    }
    show_kept(frame_commands_);
    vkEndCommandBuffer(frame_commands_);
    if (!submit_frame(VK_PIPELINE_STAGE_TRANSFER_BIT)) return false;
    present();
    return recorded;
  }

  Res<Image> read_frame(ImDrawData& data, float scale) override {
    Image img;
    img.width = static_cast<int>(std::lround(data.DisplaySize.x * scale));
    img.height = static_cast<int>(std::lround(data.DisplaySize.y * scale));
    if (img.width <= 0 || img.height <= 0) return error("The window has no area to take a screenshot of.");
    // The textures drawn are complete, and no frame is drawing.
    if (auto s = flush_uploads(); !s) return error(fmt::format("The screenshot cannot be drawn: {}", s.error().message));
    auto pass = d_->pass_for(VK_FORMAT_R8G8B8A8_UNORM, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL);
    if (!pass) return std::unexpected(pass.error());
    Texture target;
    VkFramebuffer framebuffer = VK_NULL_HANDLE;
    HostBuffer readback;
    auto done = [&] {
      if (framebuffer) vkDestroyFramebuffer(d_->device, framebuffer, nullptr);
      destroy_image(target);
      d_->release(readback);
    };
    if (auto s = make_image(target, img.width, img.height, 4,
                            VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT | VK_IMAGE_USAGE_TRANSFER_SRC_BIT);
        !s) {
      done();
      return error(fmt::format("The screenshot buffer cannot be made: {}", s.error().message));
    }
    VkFramebufferCreateInfo fb{VK_STRUCTURE_TYPE_FRAMEBUFFER_CREATE_INFO};
    fb.renderPass = pass->pass;
    fb.attachmentCount = 1;
    fb.pAttachments = &target.view;
    fb.width = static_cast<std::uint32_t>(img.width);
    fb.height = static_cast<std::uint32_t>(img.height);
    fb.layers = 1;
    const VkDeviceSize bytes = static_cast<VkDeviceSize>(img.width) * static_cast<VkDeviceSize>(img.height) * 4;
    if (vkCreateFramebuffer(d_->device, &fb, nullptr, &framebuffer) != VK_SUCCESS ||
        !d_->make_host_buffer(bytes, VK_BUFFER_USAGE_TRANSFER_DST_BIT, readback)) {
      done();
      return error("The screenshot buffer cannot be made.");
    }
    const ImVec2 saved = data.FramebufferScale;
    data.FramebufferScale = ImVec2(scale, scale);
    bool recorded = true;
    Status ran = d_->run_now([&](VkCommandBuffer cb) {
      recorded = record(cb, data, *pass, framebuffer, VkExtent2D{fb.width, fb.height}, {});
      if (!recorded) return;  // nothing drawn to read
      VkBufferImageCopy region{};
      region.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
      region.imageExtent = {fb.width, fb.height, 1};
      vkCmdCopyImageToBuffer(cb, target.image, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, readback.buffer, 1, &region);
    });
    data.FramebufferScale = saved;
    if (!ran || !recorded) {
      done();
      return error(fmt::format("The screenshot cannot be drawn: {}", ran ? "no room for its triangles" : ran.error().message));
    }
    const auto* px = static_cast<const std::uint8_t*>(readback.mapped);
    img.rgba.assign(px, px + bytes);
    done();
    return img;
  }

 private:
  VulkanRenderer() = default;

  struct Swapchain {
    VkSwapchainKHR chain = VK_NULL_HANDLE;
    VkFormat format = VK_FORMAT_UNDEFINED;
    VkExtent2D extent{};
    std::vector<VkImage> images;
    // The frame as last drawn, of the swap chain's size and format, and the
    // passes that draw a whole frame into it or a box over it.
    Texture kept;
    VkFramebuffer kept_framebuffer = VK_NULL_HANDLE;
    VulkanDevice::Pass clear, load;
    // A frame drawn straight into the image shown: a view and a
    // framebuffer an image, and the pass that leaves it ready for showing.
    std::vector<VkImageView> views;
    std::vector<VkFramebuffer> framebuffers;
    VulkanDevice::Pass shown;
  };

  Status start() {
    d_ = shared_device().lock();
    bool made = false;
    if (!d_) {
      d_ = std::make_shared<VulkanDevice>();
      if (auto s = make_instance(window_, *d_); !s) return s;
      made = true;
    }
    if (!SDL_Vulkan_CreateSurface(window_, d_->instance, &surface_)) {
      surface_ = VK_NULL_HANDLE;
      return error(fmt::format("no Vulkan surface for the window: {}", SDL_GetError()));
    }
    if (made) {
      if (auto s = choose_device(surface_, *d_); !s) return s;
      if (auto s = make_device(*d_); !s) return s;
      shared_device() = d_;
    } else {
      VkBool32 presents = VK_FALSE;
      vkGetPhysicalDeviceSurfaceSupportKHR(d_->physical, d_->family, surface_, &presents);
      if (!presents) return error("the Vulkan device cannot draw to this window");
    }
    VkSemaphoreCreateInfo semaphore{VK_STRUCTURE_TYPE_SEMAPHORE_CREATE_INFO};
    if (VkResult r = vkCreateSemaphore(d_->device, &semaphore, nullptr, &acquired_); r != VK_SUCCESS)
      return failed("semaphore", r);
    VkFenceCreateInfo fence{VK_STRUCTURE_TYPE_FENCE_CREATE_INFO};
    fence.flags = VK_FENCE_CREATE_SIGNALED_BIT;
    if (VkResult r = vkCreateFence(d_->device, &fence, nullptr, &fence_); r != VK_SUCCESS) return failed("fence", r);
    VkCommandBufferAllocateInfo alloc{VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO};
    alloc.commandPool = d_->commands;
    alloc.level = VK_COMMAND_BUFFER_LEVEL_PRIMARY;
    alloc.commandBufferCount = 1;
    if (VkResult r = vkAllocateCommandBuffers(d_->device, &alloc, &frame_commands_); r != VK_SUCCESS)
      return failed("commands", r);
    if (VkResult r = vkAllocateCommandBuffers(d_->device, &alloc, &uploads_); r != VK_SUCCESS) {
      uploads_ = VK_NULL_HANDLE;
      return failed("commands", r);
    }
    // Where a command names no texture it knows, it draws with white.
    const std::uint8_t white[4] = {255, 255, 255, 255};
    white_ = new Texture();
    if (auto s = make_image(*white_, 1, 1, 4); !s) return s;
    if (auto s = write_set(*white_, TextureFilter::kNearest); !s) return s;
    if (auto s = copy_in(*white_, 0, 0, 1, 1, white, 1, true); !s) return s;
    // A software driver on a server it sends whole images to (see above).
    if (d_->properties.deviceType == VK_PHYSICAL_DEVICE_TYPE_CPU) box_writer_ = X11BoxWriter::open(window_);
    // A swap chain now, so that a driver that cannot make one for this
    // window is found before the window is given to the program.
    if (!remake_swapchain()) return error(fmt::format("no Vulkan swap chain for the window: {}", swapchain_error_));
    ImGui::GetIO().BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
    return {};
  }

  // Makes the swap chain for the window's size now; none while the window
  // has no area (minimised). False when it cannot be made.
  bool remake_swapchain() {
    stale_ = false;
    vkDeviceWaitIdle(d_->device);
    VkSurfaceCapabilitiesKHR caps;
    if (VkResult r = vkGetPhysicalDeviceSurfaceCapabilitiesKHR(d_->physical, surface_, &caps); r != VK_SUCCESS) {
      swapchain_error_ = result_text(r);
      return false;
    }
    const VkExtent2D extent = swapchain_extent(caps);
    Swapchain old = std::move(swapchain_);
    swapchain_ = Swapchain{};
    if (extent.width == 0 || extent.height == 0) {
      release_swapchain(old);
      return true;  // minimised: nothing to draw into until it is shown again
    }
    if (!make_chain(caps, extent, old)) return false;
    if (!make_kept_frame(extent) || !make_image_framebuffers(extent)) {
      release_swapchain(swapchain_);
      return false;
    }
    kept_drawn_ = false;
    return true;
  }

  // The surface's size, or the drawable's within the surface's limits
  // where the surface leaves it to the swap chain.
  VkExtent2D swapchain_extent(const VkSurfaceCapabilitiesKHR& caps) const {
    int dw = 0, dh = 0;
    drawable_size(dw, dh);
    VkExtent2D extent = caps.currentExtent;
    if (extent.width == 0xFFFFFFFFu) {
      extent.width = std::clamp(static_cast<std::uint32_t>(std::max(dw, 0)), caps.minImageExtent.width,
                                caps.maxImageExtent.width);
      extent.height = std::clamp(static_cast<std::uint32_t>(std::max(dh, 0)), caps.minImageExtent.height,
                                 caps.maxImageExtent.height);
    }
    return extent;
  }

  // The swap chain itself, of `extent`, made in place of `old`, which is
  // released whatever happens; false (with swapchain_error_) when the
  // window takes no format, its images cannot be copied to or the driver
  // refuses.
  bool make_chain(const VkSurfaceCapabilitiesKHR& caps, VkExtent2D extent, Swapchain& old) {
    if (!choose_format(old)) {
      release_swapchain(old);
      return false;
    }
    const VkPresentModeKHR mode = present_mode();
    if (!(caps.supportedUsageFlags & VK_IMAGE_USAGE_TRANSFER_DST_BIT)) {
      swapchain_error_ = "the window's images cannot be copied to";
      release_swapchain(old);
      return false;
    }
    VkSwapchainCreateInfoKHR info{VK_STRUCTURE_TYPE_SWAPCHAIN_CREATE_INFO_KHR};
    info.surface = surface_;
    info.minImageCount = std::max(caps.minImageCount, 2u);
    if (caps.maxImageCount > 0) info.minImageCount = std::min(info.minImageCount, caps.maxImageCount);
    info.imageFormat = swapchain_.format;
    info.imageColorSpace = VK_COLOR_SPACE_SRGB_NONLINEAR_KHR;
    info.imageExtent = extent;
    info.imageArrayLayers = 1;
    info.imageUsage = VK_IMAGE_USAGE_TRANSFER_DST_BIT | VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT;
    info.imageSharingMode = VK_SHARING_MODE_EXCLUSIVE;
    info.preTransform = caps.currentTransform;
    info.compositeAlpha = composite_alpha(caps);
    info.presentMode = mode;
    info.clipped = VK_TRUE;
    info.oldSwapchain = old.chain;
    VkResult r = vkCreateSwapchainKHR(d_->device, &info, nullptr, &swapchain_.chain);
    release_swapchain(old);
    if (r != VK_SUCCESS) {
      swapchain_.chain = VK_NULL_HANDLE;
      swapchain_error_ = result_text(r);
      return false;
    }
    swapchain_.extent = extent;
    return true;
  }

  // The old swap chain's format, or on the first one the window's own
  // choice of eight bits a channel; false when the window takes none.
  bool choose_format(const Swapchain& old) {
    if (old.format != VK_FORMAT_UNDEFINED) {
      swapchain_.format = old.format;
      return true;
    }
    std::uint32_t count = 0;
    vkGetPhysicalDeviceSurfaceFormatsKHR(d_->physical, surface_, &count, nullptr);
    std::vector<VkSurfaceFormatKHR> formats(count);
    vkGetPhysicalDeviceSurfaceFormatsKHR(d_->physical, surface_, &count, formats.data());
    if (formats.empty()) {
      swapchain_error_ = "the window takes no image format";
      return false;
    }
    // Eight bits a channel, not sRGB-encoded: the interface's colours
    // are blended as they are, as OpenGL's default frame blends them.
    swapchain_.format = formats.front().format == VK_FORMAT_UNDEFINED ? VK_FORMAT_B8G8R8A8_UNORM : formats.front().format;
    for (const auto& f : formats)
      if (f.format == VK_FORMAT_B8G8R8A8_UNORM || f.format == VK_FORMAT_R8G8B8A8_UNORM) {
        swapchain_.format = f.format;
        break;
      }
    return true;
  }

  VkPresentModeKHR present_mode() const {
    std::uint32_t modes_count = 0;
    vkGetPhysicalDeviceSurfacePresentModesKHR(d_->physical, surface_, &modes_count, nullptr);
    std::vector<VkPresentModeKHR> modes(modes_count);
    vkGetPhysicalDeviceSurfacePresentModesKHR(d_->physical, surface_, &modes_count, modes.data());
    // A frame is shown as soon as it is drawn, as the OpenGL window's swap
    // interval of 0 shows it: the program draws only when something changed.
    for (VkPresentModeKHR wanted : {VK_PRESENT_MODE_IMMEDIATE_KHR, VK_PRESENT_MODE_MAILBOX_KHR})
      if (std::find(modes.begin(), modes.end(), wanted) != modes.end()) return wanted;
    return VK_PRESENT_MODE_FIFO_KHR;
  }

  // Opaque where the window allows it, else the first way it composites.
  static VkCompositeAlphaFlagBitsKHR composite_alpha(const VkSurfaceCapabilitiesKHR& caps) {
    for (VkCompositeAlphaFlagBitsKHR a : {VK_COMPOSITE_ALPHA_OPAQUE_BIT_KHR, VK_COMPOSITE_ALPHA_INHERIT_BIT_KHR,
                                          VK_COMPOSITE_ALPHA_PRE_MULTIPLIED_BIT_KHR,
                                          VK_COMPOSITE_ALPHA_POST_MULTIPLIED_BIT_KHR})
      if (caps.supportedCompositeAlpha & a) return a;
    return VK_COMPOSITE_ALPHA_OPAQUE_BIT_KHR;
  }

  // A framebuffer of `extent` for `pass` over the one image `view`.
  VkResult make_framebuffer(const VulkanDevice::Pass& pass, const VkImageView& view, VkExtent2D extent,
                            VkFramebuffer& out) {
    VkFramebufferCreateInfo fb{VK_STRUCTURE_TYPE_FRAMEBUFFER_CREATE_INFO};
    fb.renderPass = pass.pass;
    fb.attachmentCount = 1;
    fb.pAttachments = &view;
    fb.width = extent.width;
    fb.height = extent.height;
    fb.layers = 1;
    return vkCreateFramebuffer(d_->device, &fb, nullptr, &out);
  }

  // The passes of the swap chain's format and the kept frame with its
  // framebuffer; false (with swapchain_error_) when one cannot be made.
  bool make_kept_frame(VkExtent2D extent) {
    auto clear = d_->pass_for(swapchain_.format, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL);
    auto load = d_->pass_for(swapchain_.format, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, true);
    auto shown = d_->pass_for(swapchain_.format, VK_IMAGE_LAYOUT_PRESENT_SRC_KHR);
    Status kept = make_image(swapchain_.kept, static_cast<int>(extent.width), static_cast<int>(extent.height), 4,
                             VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT | VK_IMAGE_USAGE_TRANSFER_SRC_BIT |
                                 VK_IMAGE_USAGE_TRANSFER_DST_BIT,
                             swapchain_.format);
    if (!clear || !load || !shown || !kept) {
      swapchain_error_ = !clear  ? clear.error().message
                         : !load  ? load.error().message
                         : !shown ? shown.error().message
                                  : kept.error().message;
      return false;
    }
    swapchain_.clear = *clear;
    swapchain_.load = *load;
    swapchain_.shown = *shown;
    if (VkResult r = make_framebuffer(swapchain_.clear, swapchain_.kept.view, extent, swapchain_.kept_framebuffer);
        r != VK_SUCCESS) {
      swapchain_.kept_framebuffer = VK_NULL_HANDLE;
      swapchain_error_ = result_text(r);
      return false;
    }
    return true;
  }

  // The swap chain's images, a semaphore each and a view and framebuffer
  // each for drawing straight into it; false (with swapchain_error_) when
  // one cannot be made.
  bool make_image_framebuffers(VkExtent2D extent) {
    std::uint32_t count = 0;
    vkGetSwapchainImagesKHR(d_->device, swapchain_.chain, &count, nullptr);
    swapchain_.images.resize(count);
    vkGetSwapchainImagesKHR(d_->device, swapchain_.chain, &count, swapchain_.images.data());
    if (!make_rendered_semaphores(count)) return false;
    for (std::uint32_t i = 0; i < count; ++i) {
      VkImageViewCreateInfo view{VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO};
      view.image = swapchain_.images[i];
      view.viewType = VK_IMAGE_VIEW_TYPE_2D;
      view.format = swapchain_.format;
      view.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
      VkImageView v = VK_NULL_HANDLE;
      VkFramebuffer f = VK_NULL_HANDLE;
      VkResult made = vkCreateImageView(d_->device, &view, nullptr, &v);
      if (made == VK_SUCCESS) {
        swapchain_.views.push_back(v);
        made = make_framebuffer(swapchain_.shown, v, extent, f);
      }
      if (made != VK_SUCCESS) {
        swapchain_error_ = result_text(made);
        return false;
      }
      swapchain_.framebuffers.push_back(f);
    }
    return true;
  }

  // At least `count` semaphores an image signals when drawn into. They
  // outlive the swap chain: a presentation of the old one may still wait
  // for its image's, and nothing tells when that wait is done (the
  // device's idle wait before a new swap chain covers submissions, not
  // presentations), so one is never destroyed while the window lives. An
  // image's is signalled again by a submission queued after every
  // presentation that waited for it.
  bool make_rendered_semaphores(std::uint32_t count) {
    while (rendered_.size() < count) {
      VkSemaphoreCreateInfo semaphore{VK_STRUCTURE_TYPE_SEMAPHORE_CREATE_INFO};
      VkSemaphore done = VK_NULL_HANDLE;
      if (VkResult r = vkCreateSemaphore(d_->device, &semaphore, nullptr, &done); r != VK_SUCCESS) {
        swapchain_error_ = result_text(r);
        return false;
      }
      rendered_.push_back(done);
    }
    return true;
  }

  void release_swapchain(Swapchain& s) {
    for (VkFramebuffer f : s.framebuffers) vkDestroyFramebuffer(d_->device, f, nullptr);
    for (VkImageView v : s.views) vkDestroyImageView(d_->device, v, nullptr);
    if (s.kept_framebuffer) vkDestroyFramebuffer(d_->device, s.kept_framebuffer, nullptr);
    destroy_image(s.kept);
    if (s.chain) vkDestroySwapchainKHR(d_->device, s.chain, nullptr);
    const VkFormat format = s.format;
    s = Swapchain{};
    s.format = format;
  }

  static VkClearValue clear_grey() {
    VkClearValue clear{};
    clear.color = {{kClearGrey, kClearGrey, kClearGrey, 1.0f}};
    return clear;
  }

  // Begins `pass` on `framebuffer`, which a pass that does not keep the
  // pixels clears to grey.
  static void begin_pass(VkCommandBuffer cb, const VulkanDevice::Pass& pass, VkFramebuffer framebuffer,
                         VkExtent2D extent) {
    const VkClearValue clear = clear_grey();
    VkRenderPassBeginInfo begin{VK_STRUCTURE_TYPE_RENDER_PASS_BEGIN_INFO};
    begin.renderPass = pass.pass;
    begin.framebuffer = framebuffer;
    begin.renderArea.extent = extent;
    begin.clearValueCount = 1;
    begin.pClearValues = &clear;
    vkCmdBeginRenderPass(cb, &begin, VK_SUBPASS_CONTENTS_INLINE);
  }

  // Runs `pass` on `framebuffer` with nothing drawn: the clear grey, and
  // the pass's final layout.
  static void clear_only(VkCommandBuffer cb, const VulkanDevice::Pass& pass, VkFramebuffer framebuffer,
                         VkExtent2D extent) {
    begin_pass(cb, pass, framebuffer, extent);
    vkCmdEndRenderPass(cb);
  }

  // Records the frame's triangles into `cb` inside `pass` on `framebuffer`,
  // only inside `boxes` (each cleared first outside `opaque`, the pixels
  // the frame's opaque fills cover) when some are given; false when their
  // buffers could not be made.
  bool record(VkCommandBuffer cb, const ImDrawData& data, const VulkanDevice::Pass& pass, VkFramebuffer framebuffer,
              VkExtent2D extent, std::span<const VkRect2D> boxes, std::span<const PixelBox> opaque = {}) {
    if (data.TotalVtxCount > 0 && !upload_vertices(data)) return false;
    begin_pass(cb, pass, framebuffer, extent);
    bind_state(cb, data, pass);
    // With boxes, each is cleared and drawn again alone; without, the
    // whole frame is drawn once.
    if (boxes.empty()) {
      draw_lists(cb, data, pass, extent, nullptr);
    } else {
      for (const VkRect2D& box : boxes) {
        const PixelBox whole{box.offset.x, box.offset.y, box.offset.x + static_cast<int>(box.extent.width),
                             box.offset.y + static_cast<int>(box.extent.height)};
        outside_opaque(whole, opaque, cleared_);
        for (const PixelBox& c : cleared_)
          clear_box(cb, {{c.x0, c.y0}, {static_cast<std::uint32_t>(c.x1 - c.x0), static_cast<std::uint32_t>(c.y1 - c.y0)}});
        draw_lists(cb, data, pass, extent, &box);
      }
    }
    vkCmdEndRenderPass(cb);
    return true;
  }

  // The frame's vertices and indices copied into the buffers the device
  // reads; false when the buffers cannot be made.
  bool upload_vertices(const ImDrawData& data) {
    const VkDeviceSize vertex_bytes = static_cast<VkDeviceSize>(data.TotalVtxCount) * sizeof(ImDrawVert);
    const VkDeviceSize index_bytes = static_cast<VkDeviceSize>(data.TotalIdxCount) * sizeof(ImDrawIdx);
    if (!d_->ensure(vertices_, vertex_bytes, VK_BUFFER_USAGE_VERTEX_BUFFER_BIT) ||
        !d_->ensure(indices_, index_bytes, VK_BUFFER_USAGE_INDEX_BUFFER_BIT)) {
      // Said once: the condition (no device memory) lasts, and the log
      // would fill with one line a frame.
      if (!told_no_buffers_)
        log::warn("quirewright::gpu", "graphics: the frame's vertex buffers cannot be made ({} bytes); the window "
                                      "keeps showing its last picture", vertex_bytes + index_bytes);
      told_no_buffers_ = true;
      return false;
    }
    auto* v = static_cast<ImDrawVert*>(vertices_.mapped);
    auto* i = static_cast<ImDrawIdx*>(indices_.mapped);
    for (int n = 0; n < data.CmdListsCount; ++n) {
      const ImDrawList* list = data.CmdLists[n];
      std::memcpy(v, list->VtxBuffer.Data, static_cast<std::size_t>(list->VtxBuffer.Size) * sizeof(ImDrawVert));
      std::memcpy(i, list->IdxBuffer.Data, static_cast<std::size_t>(list->IdxBuffer.Size) * sizeof(ImDrawIdx));
      v += list->VtxBuffer.Size;
      i += list->IdxBuffer.Size;
    }
    return true;
  }

  // The pipeline, the frame's buffers, the viewport and the placement of
  // points in it, at the pass's start and wherever a list asks again.
  void bind_state(VkCommandBuffer cb, const ImDrawData& data, const VulkanDevice::Pass& pass) {
    vkCmdBindPipeline(cb, VK_PIPELINE_BIND_POINT_GRAPHICS, pass.pipeline);
    if (data.TotalVtxCount > 0) {
      VkDeviceSize offset = 0;
      vkCmdBindVertexBuffers(cb, 0, 1, &vertices_.buffer, &offset);
      vkCmdBindIndexBuffer(cb, indices_.buffer, 0, sizeof(ImDrawIdx) == 2 ? VK_INDEX_TYPE_UINT16 : VK_INDEX_TYPE_UINT32);
    }
    const float fb_width = data.DisplaySize.x * data.FramebufferScale.x;
    const float fb_height = data.DisplaySize.y * data.FramebufferScale.y;
    VkViewport viewport{0, 0, fb_width, fb_height, 0, 1};
    vkCmdSetViewport(cb, 0, 1, &viewport);
    float placement[4];
    placement[0] = 2.0f / data.DisplaySize.x;
    placement[1] = 2.0f / data.DisplaySize.y;
    placement[2] = -1.0f - data.DisplayPos.x * placement[0];
    placement[3] = -1.0f - data.DisplayPos.y * placement[1];
    vkCmdPushConstants(cb, d_->pipeline_layout, VK_SHADER_STAGE_VERTEX_BIT, 0, sizeof placement, placement);
  }

  static void clear_box(VkCommandBuffer cb, const VkRect2D& box) {
    VkClearAttachment grey{};
    grey.aspectMask = VK_IMAGE_ASPECT_COLOR_BIT;
    grey.colorAttachment = 0;
    grey.clearValue = clear_grey();
    VkClearRect rect{box, 0, 1};
    vkCmdClearAttachments(cb, 1, &grey, 1, &rect);
  }

  // Every list's commands drawn (only inside `box` when one is given).
  void draw_lists(VkCommandBuffer cb, const ImDrawData& data, const VulkanDevice::Pass& pass, VkExtent2D extent,
                  const VkRect2D* box) {
    VkDescriptorSet bound = VK_NULL_HANDLE;
    std::uint32_t vertex_base = 0, index_base = 0;
    for (int n = 0; n < data.CmdListsCount; ++n) {
      const ImDrawList* list = data.CmdLists[n];
      for (const ImDrawCmd& cmd : list->CmdBuffer) {
        if (cmd.UserCallback) {
          if (cmd.UserCallback == ImDrawCallback_ResetRenderState) {
            bind_state(cb, data, pass);
            bound = VK_NULL_HANDLE;
          } else {
            cmd.UserCallback(list, &cmd);
          }
          continue;
        }
        const VkRect2D scissor = scissor_of(cmd, data, extent, box);
        if (scissor.extent.width == 0 || scissor.extent.height == 0) continue;
        vkCmdSetScissor(cb, 0, 1, &scissor);
        const Texture* t = find(static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(cmd.TextureId)));
        VkDescriptorSet set = t ? t->set : white_->set;
        if (set != bound) {
          vkCmdBindDescriptorSets(cb, VK_PIPELINE_BIND_POINT_GRAPHICS, d_->pipeline_layout, 0, 1, &set, 0, nullptr);
          bound = set;
        }
        vkCmdDrawIndexed(cb, cmd.ElemCount, 1, cmd.IdxOffset + index_base,
                         static_cast<std::int32_t>(cmd.VtxOffset + vertex_base), 0);
      }
      vertex_base += static_cast<std::uint32_t>(list->VtxBuffer.Size);
      index_base += static_cast<std::uint32_t>(list->IdxBuffer.Size);
    }
  }

  // The framebuffer pixels `cmd` may draw: its clip within the frame (and
  // within `box` when one is given); empty when nothing is left.
  static VkRect2D scissor_of(const ImDrawCmd& cmd, const ImDrawData& data, VkExtent2D extent, const VkRect2D* box) {
    const ImVec2 off = data.DisplayPos, scale = data.FramebufferScale;
    float x0 = std::max((cmd.ClipRect.x - off.x) * scale.x, 0.0f);
    float y0 = std::max((cmd.ClipRect.y - off.y) * scale.y, 0.0f);
    float x1 = std::min((cmd.ClipRect.z - off.x) * scale.x, static_cast<float>(extent.width));
    float y1 = std::min((cmd.ClipRect.w - off.y) * scale.y, static_cast<float>(extent.height));
    VkRect2D scissor;
    scissor.offset = {static_cast<std::int32_t>(x0), static_cast<std::int32_t>(y0)};
    scissor.extent = {static_cast<std::uint32_t>(std::max(x1 - x0, 0.0f)),
                      static_cast<std::uint32_t>(std::max(y1 - y0, 0.0f))};
    if (box) {
      const std::int32_t sx1 = std::min(scissor.offset.x + static_cast<std::int32_t>(scissor.extent.width),
                                        box->offset.x + static_cast<std::int32_t>(box->extent.width));
      const std::int32_t sy1 = std::min(scissor.offset.y + static_cast<std::int32_t>(scissor.extent.height),
                                        box->offset.y + static_cast<std::int32_t>(box->extent.height));
      scissor.offset.x = std::max(scissor.offset.x, box->offset.x);
      scissor.offset.y = std::max(scissor.offset.y, box->offset.y);
      scissor.extent.width = static_cast<std::uint32_t>(std::max(sx1 - scissor.offset.x, 0));
      scissor.extent.height = static_cast<std::uint32_t>(std::max(sy1 - scissor.offset.y, 0));
    }
    return scissor;
  }

  // An image of `channels` bytes a pixel (in `format` when one is given).
  Status make_image(Texture& t, int width, int height, int channels,
                    VkImageUsageFlags usage = VK_IMAGE_USAGE_SAMPLED_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT,
                    VkFormat format = VK_FORMAT_UNDEFINED) {
    if (format == VK_FORMAT_UNDEFINED) format = channels == 4 ? VK_FORMAT_R8G8B8A8_UNORM : VK_FORMAT_R8_UNORM;
    VkImageCreateInfo info{VK_STRUCTURE_TYPE_IMAGE_CREATE_INFO};
    info.imageType = VK_IMAGE_TYPE_2D;
    info.format = format;
    info.extent = {static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height), 1};
    info.mipLevels = 1;
    info.arrayLayers = 1;
    info.samples = VK_SAMPLE_COUNT_1_BIT;
    info.tiling = VK_IMAGE_TILING_OPTIMAL;
    info.usage = usage;
    info.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
    info.initialLayout = VK_IMAGE_LAYOUT_UNDEFINED;
    if (VkResult r = vkCreateImage(d_->device, &info, nullptr, &t.image); r != VK_SUCCESS) {
      t.image = VK_NULL_HANDLE;
      return failed("image", r);
    }
    VkMemoryRequirements needs;
    vkGetImageMemoryRequirements(d_->device, t.image, &needs);
    if (auto s = d_->allocate(needs, VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT, t.memory); !s) {
      destroy_image(t);
      return s;
    }
    vkBindImageMemory(d_->device, t.image, t.memory, 0);
    VkImageViewCreateInfo view{VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO};
    view.image = t.image;
    view.viewType = VK_IMAGE_VIEW_TYPE_2D;
    view.format = format;
    // A coverage texture is sampled as white with its one channel for alpha.
    if (channels == 1)
      view.components = {VK_COMPONENT_SWIZZLE_ONE, VK_COMPONENT_SWIZZLE_ONE, VK_COMPONENT_SWIZZLE_ONE,
                         VK_COMPONENT_SWIZZLE_R};
    view.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
    if (VkResult r = vkCreateImageView(d_->device, &view, nullptr, &t.view); r != VK_SUCCESS) {
      t.view = VK_NULL_HANDLE;
      destroy_image(t);
      return failed("image view", r);
    }
    t.width = width;
    t.height = height;
    t.channels = channels;
    return {};
  }

  Status write_set(Texture& t, TextureFilter filter) {
    if (!t.set) {
      VkDescriptorSetAllocateInfo alloc{VK_STRUCTURE_TYPE_DESCRIPTOR_SET_ALLOCATE_INFO};
      alloc.descriptorPool = d_->descriptors;
      alloc.descriptorSetCount = 1;
      alloc.pSetLayouts = &d_->set_layout;
      if (VkResult r = vkAllocateDescriptorSets(d_->device, &alloc, &t.set); r != VK_SUCCESS) {
        t.set = VK_NULL_HANDLE;
        return failed("texture descriptor", r);
      }
    }
    VkDescriptorImageInfo image{};
    image.sampler = filter == TextureFilter::kNearest ? d_->nearest : d_->linear;
    image.imageView = t.view;
    image.imageLayout = VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL;
    VkWriteDescriptorSet write{VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET};
    write.dstSet = t.set;
    write.descriptorCount = 1;
    write.descriptorType = VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER;
    write.pImageInfo = &image;
    vkUpdateDescriptorSets(d_->device, 1, &write, 0, nullptr);
    return {};
  }

  // Copies rows `stride` pixels apart into the texture's rectangle; `whole`
  // when the texture's earlier content is not kept. The copy is recorded
  // and runs before the next frame is drawn. A rectangle larger than the
  // kept staging memory goes through it in bands of rows, each band's
  // copy run before the next is staged, where a page's image made staging
  // memory of its own size (8 MB beside the picture and its texture).
  Status copy_in(Texture& t, int x, int y, int width, int height, const std::uint8_t* pixels, int stride, bool whole) {
    const VkDeviceSize row = static_cast<VkDeviceSize>(width) * static_cast<VkDeviceSize>(t.channels);
    const int band = row > 0 ? static_cast<int>(std::max<VkDeviceSize>(1, kKeptStaging / row)) : height;
    int done = 0;
    do {
      const int rows = std::min(band, height - done);
      const std::uint8_t* from = pixels + static_cast<std::size_t>(done) * static_cast<std::size_t>(stride) *
                                              static_cast<std::size_t>(t.channels);
      if (auto s = copy_band(t, x, y + done, width, rows, from, stride, whole && done == 0); !s) return s;
      done += rows;
    } while (done < height);
    return {};
  }

  Status copy_band(Texture& t, int x, int y, int width, int height, const std::uint8_t* pixels, int stride,
                   bool whole) {
    settle();
    const std::size_t row = static_cast<std::size_t>(width) * static_cast<std::size_t>(t.channels);
    const VkDeviceSize bytes = static_cast<VkDeviceSize>(row) * static_cast<VkDeviceSize>(height);
    // Copies start at a multiple of the texel's size and of 4.
    VkDeviceSize offset = (staged_ + 15) & ~VkDeviceSize{15};
    if (offset + bytes > staging_.size) {
      // The staging memory is full: the uploads recorded so far run now,
      // and the memory is taken again from its start.
      if (auto s = flush_uploads(); !s) return s;
      offset = 0;
      if (auto s = d_->ensure(staging_, std::max(bytes, kKeptStaging), VK_BUFFER_USAGE_TRANSFER_SRC_BIT); !s)
        return s;
    }
    auto* out = static_cast<std::uint8_t*>(staging_.mapped) + offset;
    for (int r = 0; r < height; ++r)
      std::memcpy(out + static_cast<std::size_t>(r) * row,
                  pixels + static_cast<std::size_t>(r) * static_cast<std::size_t>(stride) * static_cast<std::size_t>(t.channels),
                  row);
    if (!uploading_) {
      vkResetCommandBuffer(uploads_, 0);
      VkCommandBufferBeginInfo begin{VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO};
      begin.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
      if (VkResult r = vkBeginCommandBuffer(uploads_, &begin); r != VK_SUCCESS) return failed("commands", r);
      uploading_ = true;
    }
    VkCommandBuffer cb = uploads_;
    transition(cb, t.image, whole ? VK_IMAGE_LAYOUT_UNDEFINED : VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL,
               VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, whole ? 0 : VK_ACCESS_SHADER_READ_BIT, VK_ACCESS_TRANSFER_WRITE_BIT,
               whole ? VK_PIPELINE_STAGE_TOP_OF_PIPE_BIT : VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT,
               VK_PIPELINE_STAGE_TRANSFER_BIT);
    VkBufferImageCopy region{};
    region.bufferOffset = offset;
    region.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
    region.imageOffset = {x, y, 0};
    region.imageExtent = {static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height), 1};
    vkCmdCopyBufferToImage(cb, staging_.buffer, t.image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1, &region);
    transition(cb, t.image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL,
               VK_ACCESS_TRANSFER_WRITE_BIT, VK_ACCESS_SHADER_READ_BIT, VK_PIPELINE_STAGE_TRANSFER_BIT,
               VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT);
    staged_ = offset + bytes;
    return {};
  }

  Texture* find(unsigned id) const {
    auto it = textures_.find(id);
    return it == textures_.end() ? nullptr : it->second;
  }

  void destroy_image(Texture& t) {
    if (t.view) vkDestroyImageView(d_->device, t.view, nullptr);
    if (t.image) vkDestroyImage(d_->device, t.image, nullptr);
    if (t.memory) vkFreeMemory(d_->device, t.memory, nullptr);
    t.view = VK_NULL_HANDLE;
    t.image = VK_NULL_HANDLE;
    t.memory = VK_NULL_HANDLE;
  }

  void destroy_parts(Texture& t) {
    destroy_image(t);
    if (t.set) vkFreeDescriptorSets(d_->device, d_->descriptors, 1, &t.set);
    t.set = VK_NULL_HANDLE;
  }

  void destroy(Texture* t) {
    destroy_parts(*t);
    delete t;
  }

  static constexpr VkDeviceSize kKeptStaging = 4u << 20;

  SDL_Window* window_ = nullptr;
  std::shared_ptr<VulkanDevice> d_;
  VkSurfaceKHR surface_ = VK_NULL_HANDLE;
  Swapchain swapchain_;
  std::string swapchain_error_;
  bool stale_ = false;  // the swap chain no longer fits the window
  VkSemaphore acquired_ = VK_NULL_HANDLE;
  // One for each image number of the swap chains made so far: what the
  // image's presentation waits for (see `remake_swapchain`).
  std::vector<VkSemaphore> rendered_;
  VkFence fence_ = VK_NULL_HANDLE;
  VkCommandBuffer frame_commands_ = VK_NULL_HANDLE;
  // The uploads recorded since the last submission, and where their
  // pixels wait (`staged_` bytes of `staging_` are taken).
  VkCommandBuffer uploads_ = VK_NULL_HANDLE;
  bool uploading_ = false;
  VkDeviceSize staged_ = 0;
  // The last submission is not yet waited for (`fence_`).
  bool in_flight_ = false;
  // Released textures the card may still read.
  std::vector<Texture> retired_;
  std::uint32_t image_ = 0;
  bool drawn_ = false;  // a frame was submitted and waits to be shown
  bool kept_drawn_ = false;  // the kept image holds the last frame
  std::vector<VkRect2D> rects_;  // the boxes drawn again (kept for their memory)
  std::vector<PixelBox> bands_;  // a move's copies
  std::vector<PixelBox> cleared_;  // a box's parts cleared before it is drawn
  // Where boxes drawn again are sent to the window alone: the writer, the
  // boxes' pixels read back and where each is in them.
  std::unique_ptr<X11BoxWriter> box_writer_;
  HostBuffer box_pixels_;
  // The same in memory the X server shares (see `share_boxes`), and
  // whether the driver refused to import it (not asked again).
  struct SharedBoxes {
    VkBuffer buffer = VK_NULL_HANDLE;
    VkDeviceMemory memory = VK_NULL_HANDLE;
    VkDeviceSize size = 0;
  } shared_boxes_;
  bool imports_no_boxes_ = false;
  std::vector<VkBufferImageCopy> box_copies_;
  bool told_no_buffers_ = false;  // the log has said the frame's buffers cannot be made
  HostBuffer vertices_, indices_, staging_;
  std::unordered_map<unsigned, Texture*> textures_;  // by id, as draw commands name them
  unsigned next_id_ = 1;
  Texture* white_ = nullptr;
};

}  // namespace

Res<std::unique_ptr<Renderer>> make_vulkan_renderer(SDL_Window* window) { return VulkanRenderer::open(window); }

}  // namespace qw::uikit
