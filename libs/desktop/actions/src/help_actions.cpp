// The Help menu: the maker's web pages (queued for the browser), the
// update notice and the About window's tabs.
#include <fmt/format.h>

#include "action_support.hpp"
#include "qw/desktop/actions/action_registry.hpp"
#include "qw/desktop/shell/translate.hpp"
#include "qw/desktop/widgets/about_box.hpp"

namespace qw::desktop {

namespace {

using namespace action_support;

// Only queues the address; nothing is opened here. The string is copied into the queue before it
// is moved into the answer's `url`: the other order would queue a moved-from string.
ActionOutcome open_address(AppState& state, std::string address) {
  state.ui.pending_urls.push_back(address);
  return done(json::Value::object({{"url", std::move(address)}}));
}

// Accepts ASCII letters, digits and hyphens, since the name becomes one segment of a web path:
// "tintwright" passes, while "a/b", "a b" and an empty name are refused.
bool app_name_ok(std::string_view name) {
  if (name.empty()) return false;
  for (char c : name)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-')) return false;
  return true;
}

// Takes the id without its "help." prefix. An unknown name gives nullopt, which run_help_action
// passes on so that the dispatcher can ask further.
std::optional<std::string_view> help_link(std::string_view link) {
  const HelpAddresses& a = help_addresses();
  if (link == "discord") return a.community_site;
  if (link == "website") return a.main_site;
  if (link == "appPage" || link == "issues") return a.product_page;
  return std::nullopt;
}

}  // namespace

ActionOutcome run_help_action(AppState& state, std::string_view id, const json::Value& params) {
  if (!id.starts_with("help.")) return std::nullopt;
  if (id == "help.app") {
    std::optional<std::string> app = text_member(params, "app");
    if (!app || !app_name_ok(*app)) return failed("help.app: give `app` (e.g. \"tintwright\")");
    // The main site's address ends in "/" as every place shows it; the
    // app's page is under it with one slash, not "//apps/".
    std::string_view site = help_addresses().main_site;
    if (site.ends_with('/')) site.remove_suffix(1);
    return open_address(state, fmt::format("{}/apps/{}", site, *app));
  }
  if (id == "help.about") {
    AboutWindowState about{false, state.transients.about_tab};
    Result<json::Value, std::string> r = help_about_action(state.ui, about, params);
    // The tab is written back only on success, so a refused call leaves the remembered tab as it
    // was.
    if (r) state.transients.about_tab = about.credits_tab;
    return from(std::move(r));
  }
  if (id == "help.github") {
    state.last_command_error = std::string(translate_ui_text(
        state.ui.language, "Updates are managed by Omvex Launcher. No updates are downloaded by this application."));
    return done(json::Value::object({{"downloaded", false}, {"updates", "Omvex Launcher"}}));
  }
  // The prefix check at the top guarantees the five characters cut here: "help.website" is looked
  // up as "website".
  if (std::optional<std::string_view> address = help_link(id.substr(5))) return open_address(state, std::string(*address));
  return std::nullopt;
}

}  // namespace qw::desktop
