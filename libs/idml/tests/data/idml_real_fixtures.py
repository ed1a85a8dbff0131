#!/usr/bin/env python3
"""Writes IDML packages shaped as real files were found written: facing
pages that carry only a transform and a name (no bounds), notes anchored
in the outside margin beside the text, a package cut short of the parts
its designmap lists, pictures whose linked files are not there, pages
with no geometry at all (an older format version) and spreads that count
pages they do not list.

Usage: idml_real_fixtures.py OUTDIR [NAME...]  (all fixtures without names)
"""
import sys

from idml_fixtures import PKG, frame_path, write_fixtures
from idml_layout_fixtures import LOREM, para
from idml_layout_fixtures import package as layout_package

PAGE_W, PAGE_H = 612, 792


def prefs():
    return (f'<idPkg:Preferences {PKG}><DocumentPreference PageWidth="{PAGE_W}" PageHeight="{PAGE_H}" '
            'FacingPages="true"/></idPkg:Preferences>')


def package(spreads, stories, listed_only=(), parents=()):
    return layout_package(spreads, stories, prefs_xml=prefs(), listed_only=listed_only, parents=parents)


# Pages without GeometricBounds: the left page's transform puts its left
# edge at the spine less a page width, the right page's at the spine; the
# items of both lie about the spread's centre line, y from -396 to 396.
PAGES = ('<Page Self="pl" Name="2" ItemTransform="1 0 0 1 -612 0">'
         '<MarginPreference Top="54" Bottom="54" Left="150" Right="54"/></Page>'
         '<Page Self="pr" Name="3" ItemTransform="1 0 0 1 0 0">'
         '<MarginPreference Top="54" Bottom="54" Left="54" Right="150"/></Page>')


def spread(items, self="s1"):
    return f'<idPkg:Spread {PKG}><Spread Self="{self}">{PAGES}{items}</Spread></idPkg:Spread>'


def text_frame(self, story, x0, y0, x1, y1):
    """A text frame in spread coordinates, y from the spread's centre line."""
    return (f'<TextFrame Self="{self}" ParentStory="{story}" PreviousTextFrame="n" NextTextFrame="n" '
            f'ItemTransform="1 0 0 1 0 0">{frame_path(x0, y0, x1, y1)}</TextFrame>')


def band(self, x0, x1):
    """A red band across the top of a page."""
    return (f'<Rectangle Self="{self}" FillColor="Color/Red" ItemTransform="1 0 0 1 0 0">'
            f'{frame_path(x0, -396, x1, -366)}</Rectangle>')


def pages_without_bounds():
    """A spread of two pages without bounds, a red band and a title frame
    near the top of each and body text below."""
    items = (band("bl", -612, 0) + band("br", 0, 612)
             + text_frame("tl", "titlel", -558, -350, -54, -310) + text_frame("tr", "titler", 54, -350, 558, -310)
             + text_frame("bodyl", "textl", -558, -290, -54, 342) + text_frame("bodyr", "textr", 54, -290, 558, 342))
    title = ' PointSize="24"'
    return package([spread(items)],
                   [("titlel", para("Leftmost Title", chars=title)), ("titler", para("Rightmost Title", chars=title)),
                    ("textl", para(LOREM * 3, chars=' PointSize="11"')),
                    ("textr", para(LOREM * 3, chars=' PointSize="11"'))])


def note(self, story, setting, x):
    """A note frame 84 pt wide, its transform where the authoring program
    laid it out on the spread: left of the spine on a left-hand page."""
    return (f'<TextFrame Self="{self}" ParentStory="{story}" PreviousTextFrame="n" NextTextFrame="n" '
            f'ItemTransform="1 0 0 1 {x} -300">{frame_path(0, 0, 84, 40)}{setting}</TextFrame>')


def marginalia():
    """Notes anchored at a custom position in the outside margin, beside the
    body text of a left and a right page, as the authoring program writes
    them: relative to the spine, the note's inside top corner 12 pt out
    from the text frame's outside edge, its top on the anchor line's
    baseline."""
    setting = ('<AnchoredObjectSetting AnchoredPosition="Anchored" SpineRelative="true" PinPosition="false" '
               'AnchorPoint="TopLeftAnchor" HorizontalAlignment="RightAlign" HorizontalReferencePoint="TextFrame" '
               'VerticalAlignment="TopAlign" VerticalReferencePoint="LineBaseline" AnchorXoffset="12" '
               'AnchorYoffset="0"/>')

    def body(side, notes):
        return ('<ParagraphStyleRange><CharacterStyleRange PointSize="11">'
                f'<Content>{side} heading</Content><Br/>'
                + "".join(f'<Content>{LOREM}</Content>{note("n" + story, story, setting, x)}' for story, x in notes)
                + f'<Content>{LOREM * 2}</Content></CharacterStyleRange></ParagraphStyleRange>')

    # The second note of the left page was laid out right of the spine, as
    # where the authoring program's composition put its paragraph on a
    # right-hand page: it follows the page its anchor lands on here.
    items = (text_frame("fl", "bodyl", -462, -342, -54, 342) + text_frame("fr", "bodyr", 54, -342, 462, 342))
    return package([spread(items)],
                   [("bodyl", body("Left", [("notel", -558), ("notel2", 474)])),
                    ("bodyr", body("Right", [("noter", 474)])),
                    ("notel", para("Leftnote words", chars=' PointSize="8"')),
                    ("notel2", para("Leftnote words", chars=' PointSize="8"')),
                    ("noter", para("Rightnote words", chars=' PointSize="8"'))])


def marginalia_across():
    """Notes of object style "Marginalie" anchored in a text frame that runs
    across the spread, one column on each page, as the authoring program
    writes them: the style holds the position (relative to the spine, the
    note's inside top corner 12 pt out from its column's outside edge), the
    notes name the style. A note of the left page's column, placed as for a
    right-hand page, would stand across the spine over the right page's
    text."""
    style = ('<idPkg:Styles ' + PKG + '><RootObjectStyleGroup Self="osg">'
             '<ObjectStyle Self="ObjectStyle/$ID/[None]" Name="$ID/[None]"><AnchoredObjectSetting '
             'AnchoredPosition="InlinePosition" SpineRelative="false" AnchorPoint="BottomRightAnchor" '
             'HorizontalAlignment="LeftAlign" HorizontalReferencePoint="TextFrame" VerticalAlignment="BottomAlign" '
             'VerticalReferencePoint="LineBaseline" AnchorXoffset="0" AnchorYoffset="0"/></ObjectStyle>'
             '<ObjectStyle Self="ObjectStyle/Marginalie" Name="Marginalie">'
             '<Properties><BasedOn type="object">ObjectStyle/$ID/[None]</BasedOn></Properties>'
             '<AnchoredObjectSetting AnchoredPosition="Anchored" SpineRelative="true" PinPosition="false" '
             'AnchorPoint="TopLeftAnchor" HorizontalAlignment="RightAlign" HorizontalReferencePoint="ColumnEdge" '
             'VerticalAlignment="TopAlign" VerticalReferencePoint="LineBaseline" AnchorXoffset="12"/>'
             '</ObjectStyle></RootObjectStyleGroup></idPkg:Styles>')

    def marginalie(self, story):
        return (f'<TextFrame Self="{self}" ParentStory="{story}" PreviousTextFrame="n" NextTextFrame="n" '
                f'AppliedObjectStyle="ObjectStyle/Marginalie" ItemTransform="1 0 0 1 474 -300">'
                f'{frame_path(0, 0, 100, 40)}</TextFrame>')
    body = ('<ParagraphStyleRange><CharacterStyleRange PointSize="11"><Content>Left heading</Content><Br/>'
            f'<Content>{LOREM}</Content>{marginalie("nl", "notel")}<Content>{LOREM * 30}</Content>'
            '<Br/><Content>Right heading</Content><Br/>'
            f'<Content>{LOREM}</Content>{marginalie("nr", "noter")}<Content>{LOREM}</Content>'
            '</CharacterStyleRange></ParagraphStyleRange>')
    columns = ('<TextFramePreference TextColumnCount="2" TextColumnGutter="108"/>')
    frame = (f'<TextFrame Self="across" ParentStory="body" PreviousTextFrame="n" NextTextFrame="n" '
             f'ItemTransform="1 0 0 1 0 0">{frame_path(-462, -342, 462, 342)}{columns}</TextFrame>')
    return layout_package([spread(frame)], [
        ("body", body), ("notel", para("Leftnote words", chars=' PointSize="8"')),
        ("noter", para("Rightnote words", chars=' PointSize="8"'))], styles_xml=style, prefs_xml=prefs())


def marginalia_margins():
    """Notes of object style "Marginalnote" in the outside margin of a left
    and a right page, as the authoring program writes them: the style holds
    the position, relative to the spine, the note's left edge 24.7 pt in
    from the left edge of the page margins (settings written for a
    left-hand page), the notes 85 pt wide; the body text frames leave the
    outside 124 pt of each page to them. Each note's transform is where the
    authoring program laid it out."""
    style = ('<idPkg:Styles ' + PKG + '><RootObjectStyleGroup Self="osg">'
             '<ObjectStyle Self="ObjectStyle/Marginalnote" Name="Marginalnote"><AnchoredObjectSetting '
             'AnchoredPosition="Anchored" SpineRelative="true" PinPosition="false" AnchorPoint="TopLeftAnchor" '
             'HorizontalAlignment="LeftAlign" HorizontalReferencePoint="PageMargins" VerticalAlignment="TopAlign" '
             'VerticalReferencePoint="LineBaseline" AnchorXoffset="24.7" AnchorYoffset="0"/></ObjectStyle>'
             '</RootObjectStyleGroup></idPkg:Styles>')
    margins = '<MarginPreference Top="54" Bottom="54" Left="31.3" Right="36"/>'
    pages = (f'<Page Self="pl" Name="2" ItemTransform="1 0 0 1 -612 0">{margins}</Page>'
             f'<Page Self="pr" Name="3" ItemTransform="1 0 0 1 0 0">{margins}</Page>')

    def note(self, story, x):
        return (f'<TextFrame Self="{self}" ParentStory="{story}" PreviousTextFrame="n" NextTextFrame="n" '
                f'AppliedObjectStyle="ObjectStyle/Marginalnote" ItemTransform="1 0 0 1 {x} -300">'
                f'{frame_path(0, 0, 85, 40)}</TextFrame>')

    def body(side, story, x):
        return ('<ParagraphStyleRange><CharacterStyleRange PointSize="11">'
                f'<Content>{side} heading</Content><Br/><Content>{LOREM}</Content>{note("n" + story, story, x)}'
                f'<Content>{LOREM * 2}</Content></CharacterStyleRange></ParagraphStyleRange>')
    items = text_frame("fl", "bodyl", -452, -342, -31.3, 342) + text_frame("fr", "bodyr", 31.3, -342, 452, 342)
    spread_xml = f'<idPkg:Spread {PKG}><Spread Self="s1">{pages}{items}</Spread></idPkg:Spread>'
    return layout_package([spread_xml], [
        ("bodyl", body("Left", "notel", -612 + 36 + 24.7)), ("bodyr", body("Right", "noter", 612 - 36 - 24.7 - 85)),
        ("notel", para("Leftnote words", chars=' PointSize="8"')),
        ("noter", para("Rightnote words", chars=' PointSize="8"'))], styles_xml=style, prefs_xml=prefs())


def truncated():
    """A package whose designmap lists parts it does not hold: what is left
    opens, and what is missing is said."""
    items = text_frame("t1", "kept", 54, -342, 558, 342)
    return package([spread(items)], [("kept", para("Kept words", chars=' PointSize="11"'))],
                   listed_only=[("Story", "Stories/Story_lost1.xml"), ("Story", "Stories/Story_lost2.xml"),
                                ("Spread", "Spreads/Spread_lost.xml")])


def missing_link():
    """A picture frame on each page whose linked file is not there."""
    def picture(self, x0):
        return (f'<Rectangle Self="{self}" ItemTransform="1 0 0 1 0 0">{frame_path(x0, -200, x0 + 300, 100)}'
                f'<Image Self="{self}_img" ItemTransform="1 0 0 1 {x0} -200"><Properties>'
                '<GraphicBounds Left="0" Top="0" Right="300" Bottom="300"/></Properties>'
                f'<Link Self="{self}_link" LinkResourceURI="file:/Volumes/Work/Links/{self}.jpg" '
                'LinkResourceFormat="$ID/JPEG"/></Image></Rectangle>')
    return package([spread(picture("gone1", -462) + picture("gone2", 162))], [])


def numbered_para(text):
    """A paragraph ending in the page number."""
    return ('<ParagraphStyleRange><CharacterStyleRange PointSize="10">'
            f'<Content>{text} </Content><Content><?ACE 18?></Content></CharacterStyleRange></ParagraphStyleRange>')


def bare_spread(self, attrs, pages, items, kind="Spread"):
    return f'<idPkg:{kind} {PKG}><{kind} Self="{self}" {attrs}>{pages}{items}</{kind}></idPkg:{kind}>'


def older_format():
    """A manual of three pages written by an older format version: its pages
    (and its parent's) carry neither bounds nor a transform, only their
    spread's BindingLocation and PageCount say where they lie; each page's
    body frame stands on its side of the spine and the parent's footers
    carry the page number."""
    parent_pages = '<Page Self="mpl" Name="A"/><Page Self="mpr" Name="A"/>'
    footers = (text_frame("footl", "footl", -558, 340, -54, 370) + text_frame("footr", "footr", 54, 340, 558, 370))
    parent = bare_spread("ms", 'Name="A-Parent" BindingLocation="1" PageCount="2"', parent_pages, footers,
                         kind="MasterSpread")

    def page(self):
        return f'<Page Self="{self}" Name="{self}" AppliedMaster="ms"/>'
    first = bare_spread("s1", 'BindingLocation="0" PageCount="1"', page("p1"),
                        text_frame("b1", "first", 54, -342, 558, 300))
    second = bare_spread("s2", 'BindingLocation="1" PageCount="2"', page("p2") + page("p3"),
                         text_frame("b2", "second", -558, -342, -54, 300)
                         + text_frame("b3", "third", 54, -342, 558, 300))
    return package([first, second], [
        ("first", para("Firstpage words", chars=' PointSize="11"')),
        ("second", para("Secondpage words", chars=' PointSize="11"')),
        ("third", para("Thirdpage words", chars=' PointSize="11"')),
        ("footl", numbered_para("Leftfoot")), ("footr", numbered_para("Rightfoot"))], parents=[parent])


def counted_pages():
    """A spread that counts three pages and lists none, a text frame on its
    first, left of the spine."""
    spread_xml = bare_spread("s1", 'BindingLocation="1" PageCount="3"', "",
                             text_frame("t1", "counted", -558, -342, -54, 342))
    return package([spread_xml], [("counted", para("Counted words", chars=' PointSize="11"'))])


FIXTURES = {
    "pages_without_bounds.idml": pages_without_bounds,
    "marginalia.idml": marginalia,
    "marginalia_across.idml": marginalia_across,
    "marginalia_margins.idml": marginalia_margins,
    "truncated.idml": truncated,
    "missing_link.idml": missing_link,
    "older_format.idml": older_format,
    "counted_pages.idml": counted_pages,
}


if __name__ == "__main__":
    write_fixtures(FIXTURES, sys.argv[1], set(sys.argv[2:]))
