// The entry routine: the application, the windows and the message loop.
#include <windows.h>

#include "Unit1.h"
#include "Unit2.h"
#include "Unit3.h"
#include "Unit4.h"
#include "Unit5.h"
#include "Unit6.h"
#include "win32/application.h"
#include "win32/marks.h"
#include "win32/system_dll.h"

TForm1* Form1 = nullptr;
TForm2* Form2 = nullptr;
TForm3* Form3 = nullptr;
TForm4* Form4 = nullptr;
TForm5* Form5 = nullptr;
TForm6* Form6 = nullptr;

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  win32::mark("entry");
  win32::loadDllsFromSystemOnly();
  win32::Application app("Zandrel");
  TForm1 form1(app);
  Form1 = &form1;
  app.build(form1);
  win32::mark("windows");
  form1.create();
  win32::mark("create");
  // A window the main window owns: known to the program by its reference, closed first when
  // the main window closes, and made. Those that ask the main window for something are made
  // with its commands.
  auto owned = [&](auto& form, auto*& reference) {
    reference = &form;
    form1.own(form);
    app.build(form);
  };
  TForm2 form2(app, form1);
  owned(form2, Form2);
  TForm3 form3(app, form1);
  owned(form3, Form3);
  TForm4 form4(app);
  owned(form4, Form4);
  TForm5 form5(app, form1);
  owned(form5, Form5);
  TForm6 form6(app, form1);
  owned(form6, Form6);
  win32::mark("editor");
  form1.show();
  win32::mark("show");
  int status = app.run();
  win32::writeMarks();
  return status;
}
