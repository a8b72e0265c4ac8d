// TForm2, the server editor window. It is created hidden after the main window.
#pragma once

#include "base/cp1251.h"
#include "ui/form.h"

class TForm2 : public ui::Form {
 public:
  explicit TForm2(ui::Services& services)
      : ui::Form(services, "Form2", "Добавить/удалить сервер"_cp, 288, 232) {}
};

// The server editor window, set by the entry routine once the main window exists.
extern TForm2* Form2;
