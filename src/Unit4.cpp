#include "Unit4.h"

#include <algorithm>

#include "base/plural.h"
#include "mods/mods.h"

TForm4::TForm4(ui::Services& services)
    : ui::Form(services, "Form4",
               {.caption = "Файлы мода"_cp, .clientWidth = 640, .clientHeight = 400}) {}

void TForm4::ShowMod(const std::string& name) {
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
  Label1.setText(FilesSummary(sources, which, report));
}

void TForm4::ShowError(const std::string& reason) {
  ListView1.setRows({});
  Label1.setText(UnreadNote(reason));
}

std::string UnreadNote(const std::string& reason) { return "не удалось прочитать: "_cp + reason; }

std::string FilesSummary(const std::vector<mods::Source>& sources, std::size_t which,
                         const mods::Report& report) {
  const mods::BfsListing& own = *sources[which].listing;
  std::string text = "Файлов в архиве: "_cp + std::to_string(own.files.size()) +
                     ", из них заменяют файлы игры: "_cp + std::to_string(report.replacesGame) +
                     ".";
  if (report.mods.empty()) {
    text += "\r\nОбщих файлов с другими отмеченными модами нет."_cp;
  } else {
    text += "\r\nОбщие файлы с другими отмеченными модами: "_cp;
    for (std::size_t i = 0; i < report.mods.size(); ++i) {
      const mods::Shared& m = report.mods[i];
      int all = m.files + m.sameCopies;
      text += (i ? ", " : "") + sources[m.source].name + " — "_cp +
              base::counted(all, "файл"_cp, "файла"_cp, "файлов"_cp);
      if (m.sameCopies == 1 && all == 1)
        text += " (та же копия)"_cp;
      else if (m.sameCopies == all)
        text += " (все — те же копии)"_cp;
      else if (m.sameCopies)
        text += " ("_cp + std::to_string(m.sameCopies) + " из них — та же копия)"_cp;
    }
    text += ".\r\nКакой из архивов с общим файлом возьмёт игра, по самим архивам не узнать."_cp;
  }
  auto zstd = std::count_if(own.files.begin(), own.files.end(),
                            [](const mods::BfsFile& f) { return f.flags & mods::kBfsZstd; });
  if (zstd)
    text += "\r\nСжатых zstd файлов: "_cp + std::to_string(zstd) +
            ". Игра без доработки такой архив не прочтёт."_cp;
  return text;
}
