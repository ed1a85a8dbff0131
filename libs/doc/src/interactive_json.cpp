/*
 * Describes how form fields, captions, media options, button actions, hyperlinks and bookmarks map
 * to JSON. Each describe_json overload is picked by its j::Of tag and returns a reference to a
 * static description, built on the first call and shared by later ones. The quoted field and
 * variant names are the stored format, so a C++ member can be renamed freely while changing a
 * string changes the format.
 */
#include "qw/doc/interactive_json.hpp"

namespace qw::doc {

namespace j = qw::json;

const j::Record<FormField>& describe_json(j::Of<FormField>) {
  using R = FormField;
  // Only kind and name lack j::defaulted. fontSize has it but no omit rule, unlike the other
  // defaulted fields here.
  static const auto r = j::Record<R>("FormField")
                            .field("kind", &R::kind)
                            .field("name", &R::name)
                            .field("value", &R::value, j::defaulted, j::omit_if_empty)
                            .field("options", &R::options, j::defaulted, j::omit_if_empty)
                            .field("multiline", &R::multiline, j::defaulted, j::omit_if_false)
                            .field("required", &R::required, j::defaulted, j::omit_if_false)
                            .field("fontSize", &R::font_size, j::defaulted);
  return r;
}

const j::Record<LiveCaption>& describe_json(j::Of<LiveCaption>) {
  // The member is template_text because template is a C++ keyword; the JSON name has no such
  // limit.
  static const auto r = j::Record<LiveCaption>("LiveCaption")
                            .field("source", &LiveCaption::source)
                            .field("template", &LiveCaption::template_text);
  return r;
}

const j::Record<MediaOptions>& describe_json(j::Of<MediaOptions>) {
  using R = MediaOptions;
  static const auto r = j::Record<R>("MediaOptions")
                            .field("playOnPageLoad", &R::play_on_page_load, j::defaulted)
                            .field("loop", &R::loop, j::defaulted)
                            .field("controls", &R::controls, j::defaulted)
                            .field("poster", &R::poster, j::defaulted);
  return r;
}

const j::Tagged<ButtonAction>& describe_json(j::Of<ButtonAction>) {
  using A = ButtonAction;
  // A unit names no C++ type, so only its string and its place in the list say which action it is.
  // The list runs in the same order as the cases in ButtonAction::of; a new action needs an entry
  // in both.
  static const auto t =
      j::Tagged<A>("ButtonAction", "kind")
          .variant("goToPage", j::Record<A::GoToPage>().field("page", &A::GoToPage::page, j::as<j::Usize>))
          .unit("goToFirstPage")
          .unit("goToLastPage")
          .unit("goToNextPage")
          .unit("goToPreviousPage")
          .variant("goToUrl", j::Record<A::GoToUrl>().field("url", &A::GoToUrl::url));
  return t;
}

const j::Tagged<HyperlinkSource>& describe_json(j::Of<HyperlinkSource>) {
  using S = HyperlinkSource;
  // The fields beside kind depend on it: an item source has an id, a text source a story with
  // start and end.
  static const auto t = j::Tagged<S>("HyperlinkSource", "kind")
                            .variant("item", j::Record<S::Item>().field("id", &S::Item::id))
                            .variant("text", j::Record<S::Text>()
                                                 .field("story", &S::Text::story)
                                                 .field("start", &S::Text::start)
                                                 .field("end", &S::Text::end));
  return t;
}

const j::Adjacent<HyperlinkDest>& describe_json(j::Of<HyperlinkDest>) {
  using D = HyperlinkDest;
  // Each alternative wraps one member, which goes under value beside kind. A page is stored as it
  // is held, counted from 0: the page that add_hyperlinks names "Page 1" has value 0.
  static const auto a = j::Adjacent<D>("HyperlinkDest", "kind", "value")
                            .variant("url", &D::Url::value)
                            .variant("email", &D::Email::value)
                            .variant("page", &D::Page::value);
  return a;
}

const j::Record<Hyperlink>& describe_json(j::Of<Hyperlink>) {
  static const auto r = j::Record<Hyperlink>("Hyperlink")
                            .field("id", &Hyperlink::id)
                            .field("name", &Hyperlink::name)
                            .field("source", &Hyperlink::source)
                            .field("dest", &Hyperlink::dest);
  return r;
}

const j::Record<Bookmark>& describe_json(j::Of<Bookmark>) {
  static const auto r = j::Record<Bookmark>("Bookmark")
                            .field("name", &Bookmark::name)
                            .field("page", &Bookmark::page)
                            .field("children", &Bookmark::children, j::defaulted, j::omit_if_empty);
  return r;
}

}  // namespace qw::doc
