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
  wine measure_headers.exe make 100 5000
)
headers=$(cd "$folder/headers" && wine measure_headers.exe read 7)
overlap=$(cd "$folder/headers" && wine measure_headers.exe overlap 5)
marks=$(cd "$folder/headers" && "${russian[@]}" wine measure_headers.exe marks 7 Zandrel.exe)
rm -rf "$folder/headers"

header_rows() {
  row "headers, 100 x 5,000 files, known, ms" "$(value "$headers" warm)" \
    "$(value "$headers" readfile)" "<=1.5"
  row "headers, 100 x 5,000 files, unknown, ms" "$(value "$headers" cold)" \
    "$(value "$headers" readfile)" "-"
  row "ShareGraphBuild 5000 vs 2500, ns" "$(ns ShareGraphBuild/5000)" \
    "$(ns ShareGraphBuild/2500)" "~2"
  printf '| %-38s | %12s | %12s | %6s | %-6s |\n' "paths indexed for the marks, ms" \
    "$(value "$overlap" index)" "-" "-" "-"
  row "check mark to the marks, 100 mods, ms" "$(value "$marks" marks)" "50" "<1"
}
