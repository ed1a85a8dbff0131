#!/usr/bin/env bash
# A conference's name badges made in Spanish by data merge on a 1366 x 768
# screen, with real X input: a business card from the start page, a frame
# drawn with the type tool, a list of twelve people with accented names as
# the data source, the fields placed from the Data Merge panel with Return
# typed between them, the preview, Create Merged Document, and the merged
# PDF checked by qpdf and pdftotext.
#   spanish_badges_e2e.sh QUIREWRIGHT QUIREWRIGHT-CLI OUT-FOLDER
# Runs under an X server of its own (tools/with-display); the window manager is openbox.
set -euo pipefail
qw=$1 cli=$2 out=$3
. "$(dirname "$0")/start_program.sh"
begin_run
in_language es
launch badges

people=("José Muñoz" "Begoña Ibáñez" "Íñigo Peña" "María Jesús Núñez" "Álvaro Gómez" "Sofía Martínez"
  "Ramón Sáenz" "Inés Domínguez" "Joaquín Ruiz" "Lucía Fernández" "Andrés Ortiz" "Nuria Calderón")
roles=("Diseñador" "Editora" "Fotógrafo" "Ilustradora" "Tipógrafo" "Maquetista"
  "Impresor" "Correctora" "Director de arte" "Traductora" "Librero" "Encuadernadora")
{
  echo "Nombre,Cargo"
  for i in "${!people[@]}"; do echo "${people[$i]},${roles[$i]}"; done
} >"$t/work/asistentes.csv"

# --- the badge's template -----------------------------------------------------------
wait_for "welcome.preset.Business Card"
click "welcome.preset.Business Card"
until_doc '.settings.pageWidth == 252 and .settings.pageHeight == 144' || fail "the business card made no 252 x 144 page"
click tool_type
drag_on_page 18 18 234 126
badge=$(app document.inspect | jq -r '.selection.text.story // empty')
[ -n "$badge" ] || fail "the type tool's drag made no frame: $(app document.inspect | jq -c .selection)"
ok "a business card with a text frame drawn by the type tool"

# --- the data source and its fields placed from the panel -------------------------
# No file dialogs in this session: the source is chosen by the command the
# panel's Select Data Source runs.
app data.source.select "{\"path\": \"$t/work/asistentes.csv\"}" >"$t/source.json"
jq -e '.records == 12 and ([.fields[].name] == ["Nombre", "Cargo"])' "$t/source.json" >/dev/null ||
  fail "the data source reads $(jq -c . "$t/source.json")"
click icon_dataMerge
wait_for panel_body:dataMerge
click "dm_field:Nombre"
key Return
click "dm_field:Cargo"
[ "$(story_text "$badge")" = $'<<Nombre>>\n<<Cargo>>' ] || fail "the fields placed read $(story_text "$badge")"
shot fields-placed
ok "the Nombre and Cargo fields placed from the Data Merge panel, Return typed between them"

# --- the preview shows the first person -------------------------------------------
click dm_preview
for _ in $(seq 1 50); do
  [ "$(story_text "$badge")" = "${people[0]}"$'\n'"${roles[0]}" ] && break
  sleep 0.1
done
[ "$(story_text "$badge")" = "${people[0]}"$'\n'"${roles[0]}" ] || fail "the preview shows $(story_text "$badge")"
shot preview
click dm_preview
for _ in $(seq 1 50); do
  [ "$(story_text "$badge")" = $'<<Nombre>>\n<<Cargo>>' ] && break
  sleep 0.1
done
[ "$(story_text "$badge")" = $'<<Nombre>>\n<<Cargo>>' ] || fail "the preview turned off left $(story_text "$badge")"
ok "the preview shows the first person's name and role, and gives the placeholders back"

# --- Create Merged Document -------------------------------------------------------
click dm_merge
until_doc '[.spreads[].pages[]?] | length == 12' || fail "Create Merged Document made $(app document.inspect | jq -c '[.spreads[].pages[]?] | length') pages"
shot merged
ok "Create Merged Document makes a badge a page for the twelve people"

# --- the merged badges exported to PDF --------------------------------------------
app file.exportPdf "{\"path\": \"$t/work/acreditaciones.pdf\"}" >/dev/null
qpdf --check "$t/work/acreditaciones.pdf" >"$t/qpdf.txt" 2>&1 || { cat "$t/qpdf.txt" >&2; fail "qpdf finds the badges damaged"; }
[ "$(pdfinfo "$t/work/acreditaciones.pdf" | sed -n 's/^Pages: *//p')" = 12 ] || fail "the badges' PDF has not twelve pages"
for i in "${!people[@]}"; do
  page=$(pdftotext -f $((i + 1)) -l $((i + 1)) "$t/work/acreditaciones.pdf" - | tr '\n' ' ')
  [[ $page == *"${people[$i]}"*"${roles[$i]}"* ]] || fail "page $((i + 1)) of the badges reads \"$page\", not ${people[$i]}, ${roles[$i]}"
done
! pdftotext "$t/work/acreditaciones.pdf" - | grep -q '<<' || fail "a placeholder is left in the merged badges"
pdffonts "$t/work/acreditaciones.pdf" | awk 'NR > 2 && $(NF - 4) != "yes" { bad = 1 } END { exit bad }' ||
  fail "a font is not embedded: $(pdffonts "$t/work/acreditaciones.pdf")"
ok "the twelve badges exported to PDF, each page its person's accented name and role"
quit
