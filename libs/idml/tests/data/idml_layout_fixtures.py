#!/usr/bin/env python3
"""Writes IDML packages that each show one layout fault of real files: an
anchored group with a caption, custom anchored positions, numbering set by
a based-on style, paragraph rules, fonts that are not installed, effects,
text on a path, text wrapped around an image in justified text, an image
placed straight on a spread, text frames anchored on their own in running
text and in a table cell, a custom position taken from an object style, a
six-line drop cap, a numbered caption smaller than its style, one whose
label has a character style of its own, an empty paragraph larger than its
neighbours, and a default style naming a font no text uses.

Usage: idml_layout_fixtures.py OUTDIR [NAME...]  (all fixtures without names)
"""
import base64
import sys

from idml_fixtures import MIME, PKG, designmap, frame_path, tiny_png, write_fixtures

PAGE_W, PAGE_H = 612, 792


def prefs():
    return (f'<idPkg:Preferences {PKG}><DocumentPreference PageWidth="{PAGE_W}" PageHeight="{PAGE_H}" '
            f'FacingPages="false"/></idPkg:Preferences>')


def spread(items, self="s1"):
    page = (f'<Page Self="p_{self}" GeometricBounds="0 0 {PAGE_H} {PAGE_W}" ItemTransform="1 0 0 1 0 -{PAGE_H // 2}">'
            '<MarginPreference ColumnCount="1" Top="36" Bottom="36" Left="36" Right="36"/></Page>')
    return f'<idPkg:Spread {PKG}><Spread Self="{self}">{page}{items}</Spread></idPkg:Spread>'


def text_frame(self, story, x0, y0, x1, y1, extra=""):
    """A text frame in spread coordinates (the page's top edge at y = -396)."""
    return (f'<TextFrame Self="{self}" ParentStory="{story}" PreviousTextFrame="n" NextTextFrame="n" '
            f'ItemTransform="1 0 0 1 0 0">{frame_path(x0, y0 - PAGE_H / 2, x1, y1 - PAGE_H / 2)}{extra}</TextFrame>')


def story_xml(self, body):
    return f'<idPkg:Story {PKG}><Story Self="{self}">{body}</Story></idPkg:Story>'


def para(text, style=None, chars="", attrs=""):
    applied = f' AppliedParagraphStyle="ParagraphStyle/{style}"' if style else ""
    return (f'<ParagraphStyleRange{applied}{attrs}><CharacterStyleRange{chars}><Content>{text}</Content>'
            '<Br/></CharacterStyleRange></ParagraphStyleRange>')


def styles(paragraph_styles="", character_styles=""):
    return (f'<idPkg:Styles {PKG}><RootCharacterStyleGroup Self="csg">'
            '<CharacterStyle Self="CharacterStyle/$ID/[No character style]" Name="$ID/[No character style]"/>'
            f'{character_styles}</RootCharacterStyleGroup><RootParagraphStyleGroup Self="psg">'
            '<ParagraphStyle Self="ParagraphStyle/$ID/[No paragraph style]" Name="$ID/[No paragraph style]"/>'
            f'{paragraph_styles}</RootParagraphStyleGroup></idPkg:Styles>')


def graphic():
    return (f'<idPkg:Graphic {PKG}><Color Self="Color/Red" Model="Process" Space="CMYK" ColorValue="0 100 100 0" '
            'Name="Red"/><Color Self="Color/Blue" Model="Process" Space="CMYK" ColorValue="100 60 0 0" Name="Blue"/>'
            '<Color Self="Color/Black" Model="Process" Space="CMYK" ColorValue="0 0 0 100" Name="Black"/>'
            '<Swatch Self="Swatch/None" Name="None"/></idPkg:Graphic>')


def package(spreads, stories, styles_xml=None, prefs_xml=None, listed_only=(), parents=()):
    """`listed_only`: parts the designmap lists that the package leaves out;
    `parents`: the parts of the parent spreads."""
    listed = [("Graphic", "Resources/Graphic.xml"), ("Preferences", "Resources/Preferences.xml")]
    entries = [("Resources/Graphic.xml", graphic()), ("Resources/Preferences.xml", prefs_xml or prefs())]
    if styles_xml is not None:
        listed.append(("Styles", "Resources/Styles.xml"))
        entries.append(("Resources/Styles.xml", styles_xml))
    for i, s in enumerate(parents):
        listed.append(("MasterSpread", f"MasterSpreads/MasterSpread_m{i + 1}.xml"))
        entries.append((f"MasterSpreads/MasterSpread_m{i + 1}.xml", s))
    for i, s in enumerate(spreads):
        listed.append(("Spread", f"Spreads/Spread_s{i + 1}.xml"))
        entries.append((f"Spreads/Spread_s{i + 1}.xml", s))
    for self, body in stories:
        listed.append(("Story", f"Stories/Story_{self}.xml"))
        entries.append((f"Stories/Story_{self}.xml", story_xml(self, body)))
    listed += list(listed_only)
    return [("designmap.xml", designmap(*listed))] + entries


def image_rect(self, x0, y0, x1, y1, extra="", rgb=(200, 40, 40)):
    """A rectangle holding an embedded 4 × 4 picture scaled to fill it."""
    sx, sy = (x1 - x0) / 4, (y1 - y0) / 4
    return (f'<Rectangle Self="{self}" ItemTransform="1 0 0 1 0 0">{frame_path(x0, y0, x1, y1)}{extra}'
            f'<Image Self="{self}_img" ItemTransform="{sx} 0 0 {sy} {x0} {y0}"><Properties><Contents><![CDATA['
            + base64.b64encode(tiny_png(rgb=rgb)).decode()
            + ']]></Contents><GraphicBounds Left="0" Top="0" Right="4" Bottom="4"/></Properties></Image></Rectangle>')


LOREM = ("Body text that runs over several lines so that the placement of the object near it can be seen "
         "against the lines before and after the anchor in the same frame. ")


def anchored_group():
    """A story whose second paragraph holds an anchored group: a picture and
    a caption frame below it, the caption's story a story of its own."""
    setting = ('<AnchoredObjectSetting AnchoredPosition="AboveLine" HorizontalAlignment="LeftAlign" '
               'AnchorYoffset="4"/>')
    group = ('<Group Self="g1" ItemTransform="1 0 0 1 300 400">' + setting
             + image_rect("gpic", 0, 0, 200, 100)
             + f'<TextFrame Self="gcap" ParentStory="cap" PreviousTextFrame="n" NextTextFrame="n" '
               f'ItemTransform="1 0 0 1 0 0">{frame_path(0, 104, 200, 130)}</TextFrame></Group>')
    body = ('<ParagraphStyleRange><CharacterStyleRange PointSize="11"><Content>Before the figure.</Content><Br/>'
            f'</CharacterStyleRange><CharacterStyleRange PointSize="11">{group}<Content>After the figure.</Content>'
            '</CharacterStyleRange></ParagraphStyleRange>')
    caption = para("Figure 1 Coffee grinder", chars=' PointSize="9"')
    return package([spread(text_frame("main", "body", 72, 72, 540, 720))], [("body", body), ("cap", caption)])


def anchored_custom():
    """A custom anchored rectangle: its top-left point on the line's
    baseline, 12 pt above it, with the bottom alignment that the baseline
    reference does not use."""
    setting = ('<AnchoredObjectSetting AnchoredPosition="Anchored" AnchorPoint="TopLeftAnchor" '
               'HorizontalReferencePoint="TextFrame" HorizontalAlignment="LeftAlign" '
               'VerticalReferencePoint="LineBaseline" VerticalAlignment="BottomAlign" '
               'AnchorXoffset="0" AnchorYoffset="-12"/>')
    rect = (f'<Rectangle Self="box" FillColor="Color/Blue" ItemTransform="1 0 0 1 0 0">{frame_path(0, 0, 120, 40)}'
            f'{setting}</Rectangle>')
    body = ('<ParagraphStyleRange><CharacterStyleRange PointSize="12" Leading="14.4">'
            f'<Content>{LOREM * 2}</Content><Br/><Content>Anchor line </Content>{rect}'
            f'<Content>{LOREM}</Content></CharacterStyleRange></ParagraphStyleRange>')
    return package([spread(text_frame("main", "body", 72, 72, 540, 720))], [("body", body)])


def numbering():
    """Numbered headings: the root style sets the list, its format and the
    first level; the second-level style only names its level and its
    expression, inheriting the rest through BasedOn."""
    paragraph_styles = (
        '<ParagraphStyle Self="ParagraphStyle/H1" Name="H1" BulletsAndNumberingListType="NumberedList" '
        'NumberingLevel="1" NumberingExpression="^1 " PointSize="16"><Properties>'
        '<BasedOn type="string">$ID/[No paragraph style]</BasedOn>'
        '<NumberingFormat type="string">1, 2, 3, 4...</NumberingFormat></Properties></ParagraphStyle>'
        '<ParagraphStyle Self="ParagraphStyle/H2" Name="H2" NumberingLevel="2" NumberingExpression="^1.^2 " '
        'PointSize="13"><Properties><BasedOn type="object">ParagraphStyle/H1</BasedOn></Properties></ParagraphStyle>')
    body = (para("Getting Started", "H1") + para("Unpacking", "H2") + para("Power On/Off", "H2")
            + para("Maintenance", "H1") + para("Cleaning", "H2"))
    return package([spread(text_frame("main", "body", 72, 72, 540, 720))], [("body", body)],
                   styles(paragraph_styles))


def rules():
    """Paragraphs with a red rule above and a blue rule below."""
    attrs = (' RuleAbove="true" RuleAboveLineWeight="4" RuleAboveColor="Color/Red" RuleAboveOffset="2" '
             'RuleBelow="true" RuleBelowLineWeight="3" RuleBelowColor="Color/Blue" RuleBelowOffset="6"')
    body = para("Ruled heading", chars=' PointSize="24"', attrs=attrs) + para("Plain text after the rules.")
    return package([spread(text_frame("main", "body", 72, 72, 540, 720))], [("body", body)])


def fonts():
    """Text in two families that are not installed (a serif and a
    condensed one), one installed family, and a paragraph style naming a
    third missing family."""
    paragraph_styles = ('<ParagraphStyle Self="ParagraphStyle/Quote" Name="Quote" AppliedFont="Nowhere Slab" '
                        'FontStyle="Regular"/>')
    body = (para("Serif text", chars=' AppliedFont="Imaginary Serif Pro" FontStyle="Regular"')
            + para("Condensed text", chars=' AppliedFont="Absent Condensed" FontStyle="Bold Condensed"')
            + para("Installed text", chars=' AppliedFont="Source Serif 4" FontStyle="Regular"')
            + para("Quoted text", "Quote"))
    return package([spread(text_frame("main", "body", 72, 72, 540, 720))], [("body", body)],
                   styles(paragraph_styles))


EFFECTS = {
    "OuterGlowSetting": 'Applied="true" Mode="Screen" Opacity="75" Size="7" Noise="0" Spread="0" EffectColor="Color/Red"',
    "InnerGlowSetting": 'Applied="true" Mode="Screen" Opacity="75" Size="7" Source="EdgeSourced" EffectColor="Color/Red"',
    "InnerShadowSetting": 'Applied="true" Mode="Multiply" Opacity="75" Size="7" Distance="5" Angle="120" '
                          'EffectColor="Color/Black"',
    "SatinSetting": 'Applied="true" Mode="Multiply" Opacity="50" Size="7" Offset="7" Angle="120" '
                    'EffectColor="Color/Black"',
    "BevelAndEmbossSetting": 'Applied="true" Style="InnerBevel" Technique="Smooth" Depth="100" Direction="Up" '
                             'Size="7" Soften="0" Angle="120" Altitude="30"',
    "GradientFeatherSetting": 'Applied="true" Type="Linear" Angle="0" Length="100"',
}


def effects():
    """One blue rectangle per effect, each with its effect applied."""
    items = []
    for i, (name, attrs) in enumerate(EFFECTS.items()):
        x0, y0 = 72 + (i % 3) * 170, -300 + (i // 3) * 200
        items.append(f'<Rectangle Self="fx{i}" FillColor="Color/Blue" ItemTransform="1 0 0 1 0 0">'
                     f'{frame_path(x0, y0, x0 + 120, y0 + 120)}<TransparencySetting><{name} {attrs}/>'
                     '</TransparencySetting></Rectangle>')
    return package([spread("".join(items))], [])


def text_path():
    """Text set along an open curve."""
    points = "".join(f'<PathPointType Anchor="{x} {y}" LeftDirection="{x} {y}" RightDirection="{x} {y}"/>'
                     for x, y in ((72, -200), (300, -260), (540, -200)))
    line = ('<GraphicLine Self="curve" StrokeWeight="0" ItemTransform="1 0 0 1 0 0"><Properties><PathGeometry>'
            f'<GeometryPathType PathOpen="true"><PathPointArray>{points}</PathPointArray></GeometryPathType>'
            '</PathGeometry></Properties><TextPath Self="tp" ParentStory="along" StartBracket="0"/></GraphicLine>')
    body = ('<ParagraphStyleRange><CharacterStyleRange PointSize="18"><Content>Along the winding road</Content>'
            '</CharacterStyleRange></ParagraphStyleRange>')
    return package([spread(line)], [("along", body)])


def wrap_justified():
    """Justified text beside an image whose wrap narrows the lines next to it."""
    wrap = ('<TextWrapPreference TextWrapMode="BoundingBoxTextWrap" TextWrapSide="BothSides"><Properties>'
            '<TextWrapOffset Top="0" Left="0" Bottom="0" Right="12"/></Properties></TextWrapPreference>')
    pic = image_rect("pic", 72, -324, 272, -224, extra=wrap)
    body = ('<ParagraphStyleRange Justification="LeftJustified"><CharacterStyleRange PointSize="11">'
            f'<Content>{LOREM * 6}</Content></CharacterStyleRange></ParagraphStyleRange>')
    return package([spread(pic + text_frame("main", "body", 72, 72, 540, 720))], [("body", body)])


def spread_image():
    """An image element placed straight on a spread, with no frame."""
    img = ('<Image Self="bare" ItemTransform="50 0 0 25 100 -300"><Properties><Contents><![CDATA['
           + base64.b64encode(tiny_png()).decode()
           + ']]></Contents><GraphicBounds Left="0" Top="0" Right="4" Bottom="4"/></Properties></Image>')
    return package([spread(img)], [])


def lone_frame(self, story, w, h, setting=""):
    """A text frame anchored in text on its own, no group around it."""
    return (f'<TextFrame Self="{self}" ParentStory="{story}" PreviousTextFrame="n" NextTextFrame="n" '
            f'ItemTransform="1 0 0 1 0 0">{frame_path(0, 0, w, h)}{setting}</TextFrame>')


def anchored_frames():
    """Text frames anchored straight in the text: an inline one in running
    text, a custom-positioned one (its top-right corner on the text frame's
    right edge, 6 pt below its anchor's baseline) and one in a table cell,
    each with a story of its own."""
    custom = ('<AnchoredObjectSetting AnchoredPosition="Anchored" AnchorPoint="TopRightAnchor" '
              'HorizontalReferencePoint="TextFrame" HorizontalAlignment="RightAlign" '
              'VerticalReferencePoint="LineBaseline" AnchorXoffset="0" AnchorYoffset="6"/>')
    table = ('<Table HeaderRowCount="0" BodyRowCount="1" ColumnCount="2"><Row Self="r0" SingleRowHeight="60"/>'
             '<Column Self="c0" SingleColumnWidth="200"/><Column Self="c1" SingleColumnWidth="200"/>'
             '<Cell Name="0:0"><ParagraphStyleRange><CharacterStyleRange PointSize="10"><Content>Cell </Content>'
             + lone_frame("fcell", "incell", 150, 30)
             + '</CharacterStyleRange></ParagraphStyleRange></Cell>'
             '<Cell Name="1:0"><ParagraphStyleRange><CharacterStyleRange PointSize="10"><Content>Plain cell</Content>'
             '</CharacterStyleRange></ParagraphStyleRange></Cell></Table>')
    body = ('<ParagraphStyleRange><CharacterStyleRange PointSize="11"><Content>Before the box. </Content>'
            + lone_frame("finline", "inline", 160, 28)
            + '<Content> After the box.</Content><Br/><Content>Side note here. </Content>'
            + lone_frame("fcustom", "custom", 120, 30, custom)
            + f'<Content>{LOREM}</Content><Br/></CharacterStyleRange>{table}'
              '<CharacterStyleRange PointSize="11"><Content>After the table.</Content></CharacterStyleRange>'
              '</ParagraphStyleRange>')
    return package([spread(text_frame("main", "body", 72, 72, 540, 720))],
                   [("body", body), ("inline", para("Inline frame words", chars=' PointSize="9"')),
                    ("custom", para("Custom frame words", chars=' PointSize="9"')),
                    ("incell", para("Cell frame words", chars=' PointSize="9"'))])


def anchored_style():
    """A rectangle whose custom position comes from its object style: the
    item's own setting only names the offsets."""
    object_styles = ('<RootObjectStyleGroup Self="osg"><ObjectStyle Self="ObjectStyle/$ID/[None]" Name="$ID/[None]">'
                     '<AnchoredObjectSetting AnchoredPosition="InlinePosition" AnchorPoint="BottomRightAnchor" '
                     'HorizontalAlignment="LeftAlign" HorizontalReferencePoint="TextFrame" '
                     'VerticalAlignment="BottomAlign" VerticalReferencePoint="LineBaseline" PinPosition="true"/>'
                     '</ObjectStyle><ObjectStyle Self="ObjectStyle/Margin" Name="Margin">'
                     '<Properties><BasedOn type="object">ObjectStyle/$ID/[None]</BasedOn></Properties>'
                     '<AnchoredObjectSetting AnchoredPosition="Anchored" AnchorPoint="TopLeftAnchor" '
                     'HorizontalReferencePoint="PageEdge" VerticalReferencePoint="PageEdge" '
                     'VerticalAlignment="TopAlign" PinPosition="false"/></ObjectStyle></RootObjectStyleGroup>')
    rect = (f'<Rectangle Self="box" FillColor="Color/Blue" AppliedObjectStyle="ObjectStyle/Margin" '
            f'ItemTransform="1 0 0 1 0 0">{frame_path(0, 0, 40, 40)}'
            '<AnchoredObjectSetting AnchorXoffset="10" AnchorYoffset="20"/></Rectangle>')
    body = ('<ParagraphStyleRange><CharacterStyleRange PointSize="12"><Content>Anchor line </Content>'
            f'{rect}<Content>{LOREM}</Content></CharacterStyleRange></ParagraphStyleRange>')
    return package([spread(text_frame("main", "body", 72, 72, 540, 720))], [("body", body)],
                   styles().replace('</idPkg:Styles>', object_styles + '</idPkg:Styles>'))


def drop_cap():
    """A paragraph after a heading with a six-line drop cap in 9.5-pt text
    on 11.4-pt leading."""
    attrs = ' DropCapLines="6" DropCapCharacters="1"'
    chars = ' PointSize="9.5" Leading="11.4"'
    body = (para("Heading above", chars=' PointSize="9.5" Leading="11.4"')
            + para("Once " + LOREM * 4, chars=chars, attrs=attrs))
    return package([spread(text_frame("main", "body", 72, 72, 300, 720))], [("body", body)])


def xrefs():
    """Margin references to numbered headings whose format is one
    paragraph-number block: one hyperlink names its text destination by
    Self, one by the destination's kind and name (the destination's Self is
    an id), one only by the destination's unique key; a fourth has the
    full-paragraph format."""
    paragraph_styles = (
        '<ParagraphStyle Self="ParagraphStyle/H1" Name="H1" BulletsAndNumberingListType="NumberedList" '
        'NumberingLevel="1" NumberingExpression="^1^t" PointSize="14"><Properties>'
        '<NumberingFormat type="string">1, 2, 3, 4...</NumberingFormat></Properties></ParagraphStyle>'
        '<ParagraphStyle Self="ParagraphStyle/H2" Name="H2" NumberingLevel="2" NumberingExpression="^1.^2^t" '
        'PointSize="12"><Properties><BasedOn type="object">ParagraphStyle/H1</BasedOn></Properties></ParagraphStyle>')

    def heading(text, style, destination):
        return (f'<ParagraphStyleRange AppliedParagraphStyle="ParagraphStyle/{style}"><CharacterStyleRange>'
                f'{destination}<Content>{text}</Content><Br/></CharacterStyleRange></ParagraphStyleRange>')

    body = (heading("Basics", "H1", "")
            + heading("Two-number functions", "H2", '<HyperlinkTextDestination Self="HyperlinkTextDestination/Two-number '
                      'functions" Name="Two-number functions" DestinationUniqueKey="1"/>')
            + heading("One-number functions", "H2", '<HyperlinkTextDestination Self="u1d4" '
                      'Name="One-number functions" DestinationUniqueKey="2"/>')
            + heading("Tables", "H2", '<HyperlinkTextDestination Self="u1d5" Name="Tables" DestinationUniqueKey="3"/>')
            + para("Body text after the headings."))

    def source(self, fmt):
        return (f'<CrossReferenceSource Self="{self}" AppliedFormat="CrossReferenceFormat/{fmt}">'
                '<CharacterStyleRange><Content>??</Content></CharacterStyleRange></CrossReferenceSource>')

    margin = ('<ParagraphStyleRange><CharacterStyleRange PointSize="8"><Content>see A </Content></CharacterStyleRange>'
              + source("x1", "num") + '<CharacterStyleRange PointSize="8"><Content> see B </Content></CharacterStyleRange>'
              + source("x2", "num") + '<CharacterStyleRange PointSize="8"><Content> see C </Content></CharacterStyleRange>'
              + source("x3", "num") + '<CharacterStyleRange PointSize="8"><Content> see D </Content></CharacterStyleRange>'
              + source("x4", "full") + '</ParagraphStyleRange>')
    formats = ('<CrossReferenceFormat Self="CrossReferenceFormat/num" Name="Number only">'
               '<BuildingBlock Self="b1" BlockType="ParagraphNumberBuildingBlock"/></CrossReferenceFormat>'
               '<CrossReferenceFormat Self="CrossReferenceFormat/full" Name="Whole heading">'
               '<BuildingBlock Self="b2" BlockType="FullParagraphBuildingBlock"/></CrossReferenceFormat>')
    links = ('<Hyperlink Self="l1" Name="A" Source="x1" DestinationUniqueKey="1"><Properties>'
             '<Destination type="object">HyperlinkTextDestination/Two-number functions</Destination></Properties></Hyperlink>'
             '<Hyperlink Self="l2" Name="B" Source="x2" DestinationUniqueKey="2"><Properties>'
             '<Destination type="object">HyperlinkTextDestination/One-number functions</Destination></Properties></Hyperlink>'
             '<Hyperlink Self="l3" Name="C" Source="x3" DestinationUniqueKey="3"/>'
             '<Hyperlink Self="l4" Name="D" Source="x4" DestinationUniqueKey="2"><Properties>'
             '<Destination type="object">HyperlinkTextDestination/One-number functions</Destination></Properties></Hyperlink>')
    entries = package([spread(text_frame("main", "body", 72, 72, 400, 720) + text_frame("side", "margin", 420, 72, 560, 300))],
                      [("body", body), ("margin", margin)], styles(paragraph_styles))
    name, designmap_xml = entries[0]
    designmap_xml = designmap_xml.replace("<idPkg:", formats + "<idPkg:", 1).replace("</Document>", links + "</Document>")
    return [(name, designmap_xml)] + entries[1:]


def anchored_wrap():
    """A figure anchored at a custom place, 12 pt below its anchor line and
    as wide as the frame, whose jump-object wrap moves the text after it
    below it (a heading included)."""
    setting = ('<AnchoredObjectSetting AnchoredPosition="Anchored" AnchorPoint="TopLeftAnchor" '
               'HorizontalReferencePoint="TextFrame" VerticalReferencePoint="LineBaseline" '
               'AnchorXoffset="0" AnchorYoffset="12"/>')
    wrap = ('<TextWrapPreference TextWrapMode="JumpObjectTextWrap"><Properties>'
            '<TextWrapOffset Top="0" Left="0" Bottom="6" Right="0"/></Properties></TextWrapPreference>')
    rect = (f'<Rectangle Self="fig" FillColor="Color/Blue" ItemTransform="1 0 0 1 0 0">{frame_path(0, 0, 468, 80)}'
            f'{setting}{wrap}</Rectangle>')
    body = ('<ParagraphStyleRange><CharacterStyleRange PointSize="12" Leading="14.4">'
            f'<Content>Anchor line </Content>{rect}<Content>{LOREM}</Content><Br/>'
            '<Content>Rules heading</Content><Br/>'
            f'<Content>{LOREM}</Content></CharacterStyleRange></ParagraphStyleRange>')
    return package([spread(text_frame("main", "body", 72, 72, 540, 720))], [("body", body)])


def anchored_wrap_style():
    """The figure of anchored_wrap with its jump-object wrap given by its
    object style, and a 10 % tint box over the body text whose style makes
    it multiply, so the text under it shows."""
    object_styles = ('<RootObjectStyleGroup Self="osg"><ObjectStyle Self="ObjectStyle/$ID/[None]" Name="$ID/[None]"/>'
                     '<ObjectStyle Self="ObjectStyle/Figure" Name="Figure"><TextWrapPreference '
                     'TextWrapMode="JumpObjectTextWrap"><Properties><TextWrapOffset Top="0" Left="0" Bottom="6" '
                     'Right="0"/></Properties></TextWrapPreference></ObjectStyle>'
                     '<ObjectStyle Self="ObjectStyle/Tint" Name="Tint"><TransparencySetting>'
                     '<BlendingSetting BlendMode="Multiply"/></TransparencySetting></ObjectStyle>'
                     '</RootObjectStyleGroup>')
    setting = ('<AnchoredObjectSetting AnchoredPosition="Anchored" AnchorPoint="TopLeftAnchor" '
               'HorizontalReferencePoint="TextFrame" VerticalReferencePoint="LineBaseline" '
               'AnchorXoffset="0" AnchorYoffset="12"/>')
    rect = (f'<Rectangle Self="fig" FillColor="Color/Blue" AppliedObjectStyle="ObjectStyle/Figure" '
            f'ItemTransform="1 0 0 1 0 0">{frame_path(0, 0, 468, 80)}{setting}</Rectangle>')
    body = ('<ParagraphStyleRange><CharacterStyleRange PointSize="12" Leading="14.4">'
            f'<Content>Anchor line </Content>{rect}<Content>{LOREM}</Content><Br/>'
            '<Content>Rules heading</Content><Br/>'
            f'<Content>{LOREM}</Content></CharacterStyleRange></ParagraphStyleRange>')
    tint = ('<Rectangle Self="tint" FillColor="Color/Blue" FillTint="10" AppliedObjectStyle="ObjectStyle/Tint" '
            f'ItemTransform="1 0 0 1 0 0">{frame_path(72, 500 - PAGE_H / 2, 540, 600 - PAGE_H / 2)}</Rectangle>')
    return package([spread(text_frame("main", "body", 72, 72, 540, 720) + tint)], [("body", body)],
                   styles().replace('</idPkg:Styles>', object_styles + '</idPkg:Styles>'))


def anchored_wrap_across():
    """Two figures anchored in the left frame's story at custom places over
    the right frame, which holds another story: a blue one with a
    jump-object wrap over the right frame's heading (its top 12 pt above
    the anchor line's baseline), and lower a red one a
    third of the frame wide wrapped by its object shape, beside which the
    right frame's lines stand."""
    def figure(self, color, width, y, mode, offsets):
        setting = ('<AnchoredObjectSetting AnchoredPosition="Anchored" AnchorPoint="TopLeftAnchor" '
                   'HorizontalReferencePoint="TextFrame" VerticalReferencePoint="LineBaseline" '
                   f'AnchorXoffset="240" AnchorYoffset="{y}"/>')
        wrap = (f'<TextWrapPreference TextWrapMode="{mode}"><Properties><TextWrapOffset {offsets}/>'
                '</Properties></TextWrapPreference>')
        return (f'<Rectangle Self="{self}" FillColor="Color/{color}" ItemTransform="1 0 0 1 0 0">'
                f'{frame_path(0, 0, width, 80)}{setting}{wrap}</Rectangle>')

    left = ('<ParagraphStyleRange><CharacterStyleRange PointSize="12" Leading="14.4"><Content>Anchor line </Content>'
            + figure("jump", "Blue", 228, -12, "JumpObjectTextWrap", 'Top="0" Left="0" Bottom="6" Right="0"')
            + f'<Content>{LOREM * 2}</Content><Br/><Content>Second anchor </Content>'
            + figure("shape", "Red", 76, 12, "Contour", 'Top="0" Left="0" Bottom="0" Right="6"')
            + f'<Content>{LOREM * 2}</Content></CharacterStyleRange></ParagraphStyleRange>')
    right = ('<ParagraphStyleRange><CharacterStyleRange PointSize="12" Leading="14.4"><Content>Rules heading</Content>'
             f'<Br/><Content>{LOREM * 5}</Content></CharacterStyleRange></ParagraphStyleRange>')
    frames = text_frame("left", "body", 72, 72, 300, 720) + text_frame("right", "side", 312, 72, 540, 720)
    return package([spread(frames)], [("body", left), ("side", right)])


def caption_fit():
    """Caption frames 6.6 pt high holding 7-pt text: one in a face that is
    not installed (set in the substitute, whose ascent is taller than the
    frame), one in an installed face."""
    frames = (text_frame("missing", "c0", 72, 100, 400, 106.6) + text_frame("installed", "c1", 72, 140, 400, 146.6))
    stories = [("c0", para("Caption in a missing face", chars=' PointSize="7" AppliedFont="Imaginary Caption Pro"')),
               ("c1", para("Caption in an installed face", chars=' PointSize="7" AppliedFont="Source Serif 4"'))]
    return package([spread(frames)], stories)


def root_styles(root_attrs):
    """Styles whose root sets values the basic paragraph style, which names
    no parent, does not take."""
    return styles('<ParagraphStyle Self="ParagraphStyle/$ID/NormalParagraphStyle" Name="$ID/NormalParagraphStyle"/>').replace(
        'Name="$ID/[No paragraph style]"', 'Name="$ID/[No paragraph style]"' + root_attrs)


def mixed_sizes():
    """72-pt words beside a 120-pt word on one line, in a basic paragraph
    style with no parent, under a root that centres characters on the em
    box."""
    body = ('<ParagraphStyleRange AppliedParagraphStyle="ParagraphStyle/$ID/NormalParagraphStyle">'
            '<CharacterStyleRange PointSize="72"><Content>ab </Content></CharacterStyleRange>'
            '<CharacterStyleRange PointSize="120"><Content>CD</Content></CharacterStyleRange>'
            '<CharacterStyleRange PointSize="72"><Content> ef</Content></CharacterStyleRange></ParagraphStyleRange>')
    return package([spread(text_frame("main", "body", 36, 72, 580, 400))], [("body", body)],
                   root_styles(' CharacterAlignment="AlignEmCenter"'))


def text_stroke():
    """A 4-pt text stroke in a basic paragraph style with no parent, under a
    root that sets strokes outside."""
    body = ('<ParagraphStyleRange AppliedParagraphStyle="ParagraphStyle/$ID/NormalParagraphStyle">'
            '<CharacterStyleRange PointSize="40" StrokeColor="Color/Red" StrokeWeight="4"><Content>Stroked</Content>'
            '</CharacterStyleRange></ParagraphStyleRange>')
    return package([spread(text_frame("main", "body", 36, 72, 580, 400))], [("body", body)],
                   root_styles(' StrokeAlignment="OutsideAlignment"'))


def drop_cap_ink():
    """The six-line drop cap of drop_cap.idml on 9.3/11.4-pt text in two
    columns, its letter red through the paragraph's drop-cap style, so that
    its ink can be told from the text's."""
    nested = ('<Properties><AllNestedStyles><ListItem type="record"><AppliedCharacterStyle type="object">'
              'CharacterStyle/Drop</AppliedCharacterStyle><Delimiter type="enumeration">Dropcap</Delimiter>'
              '<Inclusive type="boolean">true</Inclusive><Repetition type="long">1</Repetition></ListItem>'
              '</AllNestedStyles></Properties>')
    chars = ' PointSize="9.3" Leading="11.4"'
    body = (para("Heading above", chars=chars)
            + para("Once " + LOREM * 4, chars=chars, attrs=' DropCapLines="6" DropCapCharacters="1"').replace(
                "<CharacterStyleRange", nested + "<CharacterStyleRange", 1))
    columns = '<TextFramePreference TextColumnCount="2" TextColumnGutter="12"/>'
    return package([spread(text_frame("main", "body", 72, 72, 540, 720, columns))], [("body", body)],
                   styles(character_styles='<CharacterStyle Self="CharacterStyle/Drop" Name="Drop" '
                          'FillColor="Color/Red"/>'))


def caption_numbering():
    """Numbered captions whose 7-pt size is set on the text, not in their
    12-pt style, in frames just tall enough for 7-pt lines."""
    paragraph_styles = ('<ParagraphStyle Self="ParagraphStyle/Caption" Name="Caption" '
                        'BulletsAndNumberingListType="NumberedList" NumberingExpression="fig. ^1 \u2022 " '
                        'PointSize="12"><Properties><NumberingFormat type="string">1, 2, 3, 4...</NumberingFormat>'
                        '</Properties></ParagraphStyle>')
    chars = ' PointSize="7" Leading="8.4"'
    frames = "".join(text_frame(f"cap{i}", f"c{i}", 72, 100 + 40 * i, 400, 110 + 40 * i) for i in range(3))
    stories = [(f"c{i}", para(f"Caption number {i + 1}", "Caption", chars=chars)) for i in range(3)]
    return package([spread(frames)], stories, styles(paragraph_styles))


def caption_label_style():
    """Numbered captions set at 7 pt whose label's character style gives
    10 pt: the label is set at 10 pt, the caption's text at 7 pt."""
    character_styles = '<CharacterStyle Self="CharacterStyle/Label" Name="Label" PointSize="10"/>'
    paragraph_styles = ('<ParagraphStyle Self="ParagraphStyle/Caption" Name="Caption" '
                        'BulletsAndNumberingListType="NumberedList" NumberingExpression="fig. ^1 \u2022 " '
                        'PointSize="12"><Properties><NumberingFormat type="string">1, 2, 3, 4...</NumberingFormat>'
                        '<NumberingCharacterStyle type="object">CharacterStyle/Label</NumberingCharacterStyle>'
                        '</Properties></ParagraphStyle>')
    chars = ' PointSize="7" Leading="12"'
    frames = "".join(text_frame(f"cap{i}", f"c{i}", 72, 100 + 40 * i, 400, 116 + 40 * i) for i in range(2))
    stories = [(f"c{i}", para(f"Caption number {i + 1}", "Caption", chars=chars)) for i in range(2)]
    return package([spread(frames)], stories, styles(paragraph_styles, character_styles))


def empty_paragraph():
    """A 14-pt empty paragraph between 12-pt ones."""
    body = ('<ParagraphStyleRange><CharacterStyleRange PointSize="12"><Content>First line</Content><Br/>'
            '</CharacterStyleRange><CharacterStyleRange PointSize="14"><Br/></CharacterStyleRange>'
            '<CharacterStyleRange PointSize="12"><Content>After the empty paragraph</Content>'
            '</CharacterStyleRange></ParagraphStyleRange>')
    return package([spread(text_frame("main", "body", 72, 72, 540, 720))], [("body", body)])


def unused_font():
    """The basic paragraph style names a font that is not installed; every
    character is set in an installed one, but an empty paragraph keeps the
    style's font."""
    paragraph_styles = ('<ParagraphStyle Self="ParagraphStyle/$ID/NormalParagraphStyle" Name="$ID/NormalParagraphStyle" '
                        'AppliedFont="Unused Nowhere Pro" FontStyle="Regular"/>')
    body = ('<ParagraphStyleRange AppliedParagraphStyle="ParagraphStyle/$ID/NormalParagraphStyle">'
            '<CharacterStyleRange AppliedFont="Source Serif 4" FontStyle="Regular"><Content>Installed text</Content>'
            '<Br/></CharacterStyleRange><CharacterStyleRange><Br/></CharacterStyleRange>'
            '<CharacterStyleRange AppliedFont="Source Serif 4" FontStyle="Regular"><Content>More text</Content>'
            '</CharacterStyleRange></ParagraphStyleRange>')
    return package([spread(text_frame("main", "body", 72, 72, 540, 720))], [("body", body)],
                   styles(paragraph_styles))


FIXTURES = {
    "anchored_group.idml": anchored_group,
    "anchored_custom.idml": anchored_custom,
    "numbering.idml": numbering,
    "rules.idml": rules,
    "fonts.idml": fonts,
    "effects.idml": effects,
    "text_path.idml": text_path,
    "wrap_justified.idml": wrap_justified,
    "spread_image.idml": spread_image,
    "anchored_frames.idml": anchored_frames,
    "anchored_style.idml": anchored_style,
    "drop_cap.idml": drop_cap,
    "drop_cap_ink.idml": drop_cap_ink,
    "xrefs.idml": xrefs,
    "caption_fit.idml": caption_fit,
    "anchored_wrap.idml": anchored_wrap,
    "anchored_wrap_style.idml": anchored_wrap_style,
    "anchored_wrap_across.idml": anchored_wrap_across,
    "mixed_sizes.idml": mixed_sizes,
    "text_stroke.idml": text_stroke,
    "caption_numbering.idml": caption_numbering,
    "caption_label_style.idml": caption_label_style,
    "empty_paragraph.idml": empty_paragraph,
    "unused_font.idml": unused_font,
}


if __name__ == "__main__":
    write_fixtures(FIXTURES, sys.argv[1], set(sys.argv[2:]))
