# Sourced by run.sh inside its Wine run, in the demo game folder: the archives' file lists of
# 100 mods of 5,000 files each, all checked, in a folder of their own. Their headers read by
# the header worker, with nothing known and with every list known, against reading the same
# header bytes with ReadFile; indexing their paths for the marks; and a check mark to the new
# marks in the mod list. header_rows prints the table's rows.
mkdir "$folder/headers"
cp Zandrel.exe "$build/bench/measure_headers.exe" patch1.bfs config.cfg ServList_*.txt \
  "$folder/headers/"
(
  cd "$folder/headers"
  "${in_wine[@]}" measure_headers.exe make 100 5000
)
headers=$(cd "$folder/headers" && "${in_wine[@]}" measure_headers.exe read 7)
overlap=$(cd "$folder/headers" && "${in_wine[@]}" measure_headers.exe overlap 5)
marks=$(cd "$folder/headers" && "${in_wine[@]}" measure_headers.exe marks 7 Zandrel.exe)
rm -rf "$folder/headers"

header_rows() {
  row "the headers of 100 mods of 5,000 files, every list known, against reading their bytes with \`ReadFile\` (median of 7)" \
    "$(value "$headers" warm)" "$(value "$headers" readfile)" ms "≤ 1.5"
  row "the same with nothing known" "$(value "$headers" cold)" "$(value "$headers" readfile)" ms ""
  row "the share graph, 5,000 against 2,500 files" "$(ms ShareGraphBuild/5000)" \
    "$(ms ShareGraphBuild/2500)" ms "about 2"
  row "the paths of the 100 mods indexed for the marks" "$(value "$overlap" index)" "" ms ""
  row "a check mark to the new marks, 100 mods" "$(value "$marks" marks)" "" ms "< 50 ms"
}
