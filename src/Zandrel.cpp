// The entry routine: the application, both windows and the message loop.
#include <windows.h>

#include "Unit1.h"
#include "Unit2.h"
#include "win32/application.h"

TForm1* Form1 = nullptr;
TForm2* Form2 = nullptr;

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  win32::Application app("Zandrel");
  TForm1 form1(app);
  Form1 = &form1;
  app.build(form1);
  form1.create();
  TForm2 form2(app);
  Form2 = &form2;
  form1.own(form2);
  app.build(form2);
  form1.show();
  return app.run();
}
