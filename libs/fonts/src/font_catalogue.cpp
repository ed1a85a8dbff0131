// The catalogue walk over the font folders and the CJK language of a face.
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <thread>
#include <unordered_set>

#include <hb-ot.h>
#include <hb.h>

#include "face_access.hpp"
#include "file_io.hpp"
#include "qw/base/ascii.hpp"
#include "qw/base/log.hpp"
#include "qw/base/utf8.hpp"
#include "qw/fonts/font_database.hpp"
#include "sfnt.hpp"

namespace qw::fonts {

namespace fs = std::filesystem;

namespace {

constexpr Tag kName = make_tag('n', 'a', 'm', 'e');
constexpr Tag kOs2 = make_tag('O', 'S', '/', '2');
constexpr Tag kMeta = make_tag('m', 'e', 't', 'a');
constexpr Tag kCmap = make_tag('c', 'm', 'a', 'p');

// The language class of one BCP 47 tag from a meta table entry.
std::optional<CjkLanguageClass> class_of_language_tag(std::string_view raw) {
  if (!utf8::is_valid(raw)) return std::nullopt;
  std::string tag = sfnt::unicode_lower(raw);
  auto not_space = [](char c) { return c != ' ' && c != '\t' && c != '\n' && c != '\r'; };
  auto b = std::find_if(tag.begin(), tag.end(), not_space);
  auto e = std::find_if(tag.rbegin(), tag.rend(), not_space).base();
  tag = b < e ? std::string(b, e) : std::string();
  std::vector<std::string> subtags;
  std::string cur;
  for (char c : tag) {
    if (c == '-' || c == '_') {
      subtags.push_back(cur);
      cur.clear();
    } else {
      cur.push_back(c);
    }
  }
  // The last subtag is pushed even when empty, so the list has at least one item and front() below
  // is valid.
  subtags.push_back(cur);
  auto has = [&](std::initializer_list<const char*> any) {
    for (const auto& s : subtags)
      for (const char* a : any)
        if (s == a) return true;
    return false;
  };
  const std::string& first = subtags.front();
  // Script subtags count at any position, so und-Jpan is Japanese, while ja, ko and zh count only
  // as the first one.
  if (has({"jpan", "hira", "kana"}) || first == "ja") return CjkLanguageClass::japanese;
  if (has({"kore", "hang"}) || first == "ko") return CjkLanguageClass::korean;
  if (has({"hant"})) return CjkLanguageClass::traditional_chinese;
  if (first == "zh" && has({"tw", "hk", "mo"})) return CjkLanguageClass::traditional_chinese;
  // A bare zh, or zh-CN, ends here after the tests for traditional Chinese have failed; moved
  // above them, this line would take zh-TW as well.
  if (has({"hans"}) || first == "zh") return CjkLanguageClass::simplified_chinese;
  return std::nullopt;
}

std::optional<CjkLanguageClass> class_from_meta(sfnt::Bytes meta) {
  // The header takes 16 bytes with the entry count at 12; entries of 12 bytes follow, each a tag,
  // an offset and a length.
  if (meta.size() < 16) return std::nullopt;
  auto count = sfnt::u32(meta, 12);
  if (!count) return std::nullopt;
  // Design languages (dlng) come before supported ones (slng): the second tag is looked at only
  // when the first gives no class.
  for (Tag wanted : {make_tag('d', 'l', 'n', 'g'), make_tag('s', 'l', 'n', 'g')}) {
    for (std::size_t i = 0; i < *count; ++i) {
      auto tag = sfnt::u32(meta, 16 + 12 * i), off = sfnt::u32(meta, 20 + 12 * i),
           len = sfnt::u32(meta, 24 + 12 * i);
      if (!tag || !off || !len) break;
      if (*tag != wanted) continue;
      // The offset is compared first, so that the subtraction cannot wrap below zero.
      if (*off > meta.size() || meta.size() - *off < *len) break;
      std::string_view text(reinterpret_cast<const char*>(meta.data() + *off), *len);
      std::optional<CjkLanguageClass> best;
      std::size_t looked = 0, start = 0;
      // At most 64 items of the comma-separated list are read. A trailing comma leaves start equal
      // to the size, which gives one empty item and no class.
      while (looked < 64 && start <= text.size()) {
        auto comma = text.find(',', start);
        auto item = text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
        ++looked;
        if (auto c = class_of_language_tag(item); c && (!best || *c < *best)) best = c;
        if (comma == std::string_view::npos) break;
        start = comma + 1;
      }
      if (best) return best;
      break;  // the first entry with this tag decides or not
    }
  }
  return std::nullopt;
}

std::optional<CjkLanguageClass> class_of_name_language(std::uint16_t platform, std::uint16_t encoding,
                                                       std::uint16_t language, bool check_encoding) {
  if (platform == 1) {
    switch (language) {
      case 11: return CjkLanguageClass::japanese;
      case 19: return CjkLanguageClass::traditional_chinese;
      case 23: return CjkLanguageClass::korean;
      case 33: return CjkLanguageClass::simplified_chinese;
      default: return std::nullopt;
    }
  }
  if (platform == 3) {
    // class_from_names only wants the language and passes false; cjk_class_and_native_name passes
    // true, since it goes on to use the text of the record.
    if (check_encoding && encoding != 0 && encoding != 1 && encoding != 10) return std::nullopt;
    switch (language) {
      case 0x0411: return CjkLanguageClass::japanese;
      case 0x0804:
      case 0x1004: return CjkLanguageClass::simplified_chinese;
      case 0x0404:
      case 0x0C04:
      case 0x1404: return CjkLanguageClass::traditional_chinese;
      case 0x0412: return CjkLanguageClass::korean;
      default: return std::nullopt;
    }
  }
  return std::nullopt;
}

std::optional<CjkLanguageClass> class_from_names(const std::vector<sfnt::NameRecord>& names) {
  std::optional<CjkLanguageClass> best;
  for (const auto& r : names) {
    // Only name IDs 1 and 16 count; the lowest class among them wins, so the order of the records
    // does not matter.
    if (r.name_id != 1 && r.name_id != 16) continue;
    auto c = class_of_name_language(r.platform, r.encoding, r.language, false);
    if (c && (!best || *c < *best)) best = c;
  }
  return best;
}

std::optional<CjkLanguageClass> class_from_os2(sfnt::Bytes os2, std::string_view family) {
  // The first code page word fills bytes 78 to 81, so 82 bytes are enough to read it; the second
  // needs 86 and counts as 0 in a shorter table.
  if (os2.size() <= 81) return std::nullopt;
  if (sfnt::u16(os2, 0) == 0) return std::nullopt;
  std::uint32_t r1 = *sfnt::u32(os2, 78);
  std::uint32_t r2 = os2.size() >= 86 ? *sfnt::u32(os2, 82) : 0;
  // Two empty words say nothing about the font, so the result stays undetermined. Words with only
  // other bits set give none below, a definite answer that keeps the cmap from being tried.
  if (r1 == 0 && r2 == 0) return std::nullopt;
  std::vector<CjkLanguageClass> set;
  auto bit = [&](int b, CjkLanguageClass c) {
    if (r1 & (1u << b)) set.push_back(c);
  };
  bit(17, CjkLanguageClass::japanese);
  bit(18, CjkLanguageClass::simplified_chinese);
  bit(19, CjkLanguageClass::korean);
  bit(20, CjkLanguageClass::traditional_chinese);
  bit(21, CjkLanguageClass::korean);
  std::sort(set.begin(), set.end());
  set.erase(std::unique(set.begin(), set.end()), set.end());
  if (set.empty()) return CjkLanguageClass::none;
  if (set.size() == 1) return set.front();
  std::optional<CjkLanguageClass> named;
  std::string word;
  auto consider = [&] {
    if (named || word.empty()) return;
    if (word == "JP") named = CjkLanguageClass::japanese;
    else if (word == "SC" || word == "CN" || word == "GB") named = CjkLanguageClass::simplified_chinese;
    else if (word == "TC" || word == "HK" || word == "TW" || word == "MO" || word == "HC")
      named = CjkLanguageClass::traditional_chinese;
    else if (word == "KR") named = CjkLanguageClass::korean;
  };
  for (char c : family) {
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '-' || c == '_') {
      consider();
      word.clear();
    } else {
      word.push_back(c);
    }
  }
  consider();
  // The name only chooses among the classes the bits claim. With bits 18 and 20 set, a family
  // whose only region word is TC gives traditional Chinese, while one with KR falls back on the
  // lowest class in the set.
  if (named && std::find(set.begin(), set.end(), *named) != set.end()) return named;
  return set.front();
}

bool maps_any(hb_font_t* font, std::initializer_list<char32_t> chars) {
  for (char32_t c : chars) {
    hb_codepoint_t g = 0;
    // Glyph 0 is the missing-glyph shape, so a mapping to it does not count.
    if (hb_font_get_nominal_glyph(font, c, &g) && g != 0) return true;
  }
  return false;
}

}  // namespace

std::optional<CjkLanguageClass> detect_cjk_language_class(std::span<const std::uint8_t> font,
                                                          std::uint32_t face_index, std::string_view family) {
  // The first source that decides wins: meta, then the languages of the family names, then the
  // code page bits. nullopt means that none of them decided, which differs from
  // CjkLanguageClass::none.
  if (auto c = class_from_meta(sfnt::find_table(font, face_index, kMeta))) return c;
  // The languages of the records are enough: no text is decoded.
  auto names = sfnt::read_name_records(sfnt::find_table(font, face_index, kName), 512, false);
  if (auto c = class_from_names(names)) return c;
  return class_from_os2(sfnt::find_table(font, face_index, kOs2), family);
}

CjkInfo cjk_class_and_native_name(std::span<const std::uint8_t> font, std::uint32_t face_index,
                                  std::string_view family) {
  CjkInfo info;
  if (auto c = detect_cjk_language_class(font, face_index, family)) {
    info.language_class = *c;
  } else if (hb_face_t* face = FaceAccess::open_hb_face(font, face_index)) {
    hb_font_t* hbfont = hb_font_create(face);
    // The order matters: Japanese and Korean fonts often map ideographs too, so kana and Hangul
    // are tested first. Ideographs alone count as simplified Chinese; this probe cannot give
    // traditional.
    if (maps_any(hbfont, {0x3042, 0x30A2, 0x306E})) info.language_class = CjkLanguageClass::japanese;
    else if (maps_any(hbfont, {0xAC00, 0xD55C, 0xC774})) info.language_class = CjkLanguageClass::korean;
    else if (maps_any(hbfont, {0x4E00, 0x4E2D, 0x4EBA})) info.language_class = CjkLanguageClass::simplified_chinese;
    hb_font_destroy(hbfont);
    hb_face_destroy(face);
  }
  if (info.language_class == CjkLanguageClass::none) return info;
  auto names = sfnt::read_name_records(sfnt::find_table(font, face_index, kName), 512);
  // All records with ID 16 are tried before those with ID 1, so the typographic family wins
  // wherever it stands in the table.
  for (std::uint16_t id : {std::uint16_t{16}, std::uint16_t{1}}) {
    for (const auto& r : names) {
      if (r.name_id != id || !r.text) continue;
      // A record whose language has no class compares unequal too, so names in other languages are
      // passed over.
      if (class_of_name_language(r.platform, r.encoding, r.language, true) != info.language_class) continue;
      const std::string_view family = trim_ascii_space(*r.text);
      if (family.empty()) continue;
      info.native_family = std::string(family);
      return info;
    }
  }
  return info;
}

namespace {

// One catalogue entry for the face whose table directory is at `offset`:
// reads only the name, OS/2 and meta tables (and cmap when the language
// is otherwise undetermined), never glyph data.
std::optional<CatalogEntry> read_catalogue_entry(const ReadOnlyFile& file, std::uint64_t offset) {
  auto header = read_file_range(file, offset, 12);
  if (!header) return std::nullopt;
  std::size_t count = *sfnt::u16(*header, 4);
  auto dir_bytes = read_file_range(file, offset + 12, 16 * count);
  if (!dir_bytes) return std::nullopt;
  std::vector<sfnt::TableRecord> dir;
  for (std::size_t i = 0; i < count; ++i)
    dir.push_back({*sfnt::u32(*dir_bytes, 16 * i), *sfnt::u32(*dir_bytes, 16 * i + 8),
                   *sfnt::u32(*dir_bytes, 16 * i + 12)});
  auto first = [&](Tag t) -> const sfnt::TableRecord* {
    for (const auto& r : dir)
      if (r.tag == t) return &r;
    return nullptr;
  };
  std::vector<std::pair<Tag, std::vector<std::uint8_t>>> tables;
  const auto* name = first(kName);
  // A face without a usable name table gets no entry; OS/2 and meta are just left out when they
  // are missing, too long or unreadable.
  if (!name || name->length > 1048576) return std::nullopt;
  // Table offsets count from the start of the file, also for a face inside a collection, so
  // `offset` is not added.
  auto name_bytes = read_file_range(file, name->offset, name->length);
  if (!name_bytes) return std::nullopt;
  tables.emplace_back(kName, std::move(*name_bytes));
  for (Tag t : {kOs2, kMeta}) {
    const auto* r = first(t);
    if (!r || r->length > 65536) continue;
    if (auto b = read_file_range(file, r->offset, r->length)) tables.emplace_back(t, std::move(*b));
  }
  // The tables read so far become a small font of one face, so code that takes whole fonts works
  // on it with index 0, whatever the face's place in the file.
  auto minimal = sfnt::assemble_font(tables);
  hb_face_t* probe = FaceAccess::open_hb_face(minimal, 0);
  if (!probe) return std::nullopt;
  hb_face_destroy(probe);

  auto names = FaceAccess::names(minimal, 0);
  auto fs = read_face_names(names);
  if (!fs) return std::nullopt;
  CatalogEntry e;
  e.path = file.path();
  e.family = fs->first;
  e.style = fs->second;

  CjkInfo cjk;
  // Three outcomes: a CJK class goes on to look for the native name, none keeps the default
  // CjkInfo, and an undetermined face has its cmap read as well.
  if (auto detected = detect_cjk_language_class(minimal, 0, e.family)) {
    // Most faces are not CJK: nothing more to read for them.
    if (*detected != CjkLanguageClass::none) cjk = cjk_class_and_native_name(minimal, 0, e.family);
  } else {
    const auto* cmap = first(kCmap);
    if (cmap && cmap->length <= 4194304) {
      if (auto b = read_file_range(file, cmap->offset, cmap->length)) tables.emplace_back(kCmap, std::move(*b));
    }
    auto with_cmap = sfnt::assemble_font(tables);
    hb_face_t* again = FaceAccess::open_hb_face(with_cmap, 0);
    if (!again) return std::nullopt;
    hb_face_destroy(again);
    // Detection runs again on the same name, OS/2 and meta data, stays undetermined and so reaches
    // the character probe, which now has a cmap when one was read.
    cjk = cjk_class_and_native_name(with_cmap, 0, e.family);
  }
  e.cjk_class = cjk.language_class;
  e.native_family = cjk.native_family;
  e.postscript_name = sfnt::name_string(names, 6);
  e.wws = read_wws_names(names, e.family, e.style);
  return e;
}

bool has_font_extension(const std::string& name) {
  auto dot = name.rfind('.');
  // A name whose only dot is its first character, such as .ttf, has no extension.
  if (dot == std::string::npos || dot == 0) return false;
  std::string_view ext(name.data() + dot + 1, name.size() - dot - 1);
  if (!utf8::is_valid(ext)) return false;
  std::string lower = lower_ascii(ext);
  return lower == "ttf" || lower == "otf" || lower == "ttc" || lower == "otc";
}

}  // namespace

bool is_font_file_name(const std::string& name) { return has_font_extension(name); }

std::vector<CatalogEntry> catalogue_font_file(const std::string& path) {
  std::vector<CatalogEntry> out;
  auto file = ReadOnlyFile::open(path);
  if (!file) return out;
  auto header = read_file_range(*file, 0, 12);
  if (!header) return out;
  std::vector<std::uint64_t> offsets;
  if (sfnt::u32(*header, 0) == sfnt::kTtcf) {
    // A collection gives at most 256 faces, whatever its header claims, which bounds the offset
    // table to 1024 bytes.
    std::uint32_t n = std::min<std::uint32_t>(*sfnt::u32(*header, 8), 256);
    auto table = read_file_range(*file, 12, 4 * std::size_t{n});
    if (!table) return out;
    for (std::uint32_t i = 0; i < n; ++i) offsets.push_back(*sfnt::u32(*table, 4 * std::size_t{i}));
  } else {
    offsets.push_back(0);
  }
  for (auto off : offsets)
    if (auto e = read_catalogue_entry(*file, off)) out.push_back(std::move(*e));
  return out;
}

void catalogue_font_folders(FontDatabase& db) {
  std::vector<std::string> stack = db.folders();
  std::unordered_set<std::string> visited;
  std::vector<CatalogEntry> result;
  while (!stack.empty()) {
    std::string folder = std::move(stack.back());
    stack.pop_back();
    std::error_code ec;
    fs::path canonical = fs::canonical(folder, ec);
    std::string key = ec ? folder : canonical.string();
    // The canonical path is the key, so a folder reached again through a symbolic link is skipped
    // and a link to a parent cannot loop forever.
    if (!visited.insert(key).second) continue;
    fs::directory_iterator it(folder, ec);
    if (ec) continue;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
      if (ec) break;
      // Checked at each directory entry so that stop_scan need not wait for the whole walk; the
      // catalogue then stays as it was.
      if (db.walk_cancelled.load(std::memory_order_relaxed)) return;
      std::string name = it->path().filename().string();
      std::string path = folder;
      if (!path.empty() && path.back() != '/') path += '/';
      path += name;
      std::error_code sec;
      auto st = fs::status(path, sec);
      if (sec) continue;
      if (st.type() == fs::file_type::directory) {
        stack.push_back(path);
        continue;
      }
      if (!has_font_extension(name)) continue;
      for (auto& e : catalogue_font_file(path)) result.push_back(std::move(e));
    }
  }
  log::debug("quirewright_fonts::fontdb", "cataloged {} system font faces", result.size());
  // Published in one step at the end: readers get the old list or the complete new one.
  db.replace_catalogue(std::move(result));
}

void ensure_font_catalogue(FontDatabase& db) {
  // Pairs with the release store below: a thread that sees 2 here also sees the finished
  // catalogue.
  if (db.walk_state.load(std::memory_order_acquire) == 2) return;
  // Threads that arrive during the walk wait here until it ends, whether the scan thread or
  // another caller runs it.
  std::call_once(db.walk_once, [&] {
    db.walk_state.store(1);
    catalogue_font_folders(db);
    db.walk_state.store(2, std::memory_order_release);
  });
}

void start_font_scan(FontDatabase& db) {
  if (db.walk_state.load() == 2) return;
  std::lock_guard lock(db.scan_lock);
  // A joinable thread was started earlier, so no second one is made; assigning over it would end
  // the program.
  if (db.scan_thread.joinable()) return;
  try {
    db.scan_thread = std::thread([&db] {
      pthread_setname_np(pthread_self(), "font-scan");
      ensure_font_catalogue(db);
    });
  } catch (const std::system_error&) {
    // The walk then runs on first need.
  }
}

}  // namespace qw::fonts
