/*
 * Fills a window with one mod archive's files and a summary line. ShowMod sets the name first;
 * FilesRead then matches each reading against it and passes it to ShowFiles or ShowError, which
 * both replace the rows and the label.
 */
#include "Unit4.h"

TForm4::TForm4(ui::Services& services)
    : ui::Form(services, "Form4",
               {.caption = "Файлы мода"_cp, .clientWidth = 640, .clientHeight = 400}) {}

void TForm4::ShowMod(const std::string& name) {
  // The same mod shown again keeps its rows until a new reading replaces them.
  if (name != ModName) {
    ListView1.setRows({});
    Label1.setText("Чтение заголовка архива…"_cp);
  }
  ModName = name;
  setText(name + ".bfs — файлы мода"_cp);
}

void TForm4::ShowFiles(const std::vector<mods::Source>& sources, std::size_t which,
                       const mods::Report& report) {
  std::vector<ui::ListRow> rows;
  rows.reserve(report.rows.size());
  for (const auto& row : report.rows)
    rows.push_back({row.path, std::to_string(row.file->size), mods::AlsoText(sources, row),
                    mods::ShareText(row)});
  // A refill keeps the player's sort.
  int column = ListView1.sortColumn();
  bool ascending = ListView1.sortAscending();
  ListView1.setRows(std::move(rows));
  if (column >= 0) ListView1.sortBy(column, ascending);
  Label1.setText(mods::FilesSummary(sources, which, report));
}

void TForm4::ShowError(const std::string& reason) {
  ListView1.setRows({});
  Label1.setText(UnreadNote(reason));
}

void TForm4::FilesRead(const mods::FilesView& view) {
  // ModName has no extension: with "abc" only a reading of "abc.bfs" passes, compared
  // case-sensitively.
  if (!visible() || view.archive.file != ModName + ".bfs") return;
  // Without a listing the rows are emptied, so no earlier files stay beneath the error.
  if (!view.archive.listing) return ShowError(view.archive.error);
  ShowFiles(view.sources, view.which, view.report);
}

std::string UnreadNote(const std::string& reason) { return "не удалось прочитать: "_cp + reason; }
