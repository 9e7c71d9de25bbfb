// Message boxes in the fake platform: recorded, and answered at once.
#include "platform/fake/fake_state.h"

// Records the message box and "presses" OK.
int WINAPI MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  FakeLog(FakeFmt("MessageBoxA(%s,%s,%s,0x%X)", FakeWindowLabel(owner).c_str(),
                  FakeQuote(text).c_str(), FakeQuote(caption).c_str(), type));
  Fake().messageBoxes.push_back(
      FakeMessageBox{owner, text != nullptr ? text : "", caption != nullptr ? caption : "", type});
  return IDOK;
}
