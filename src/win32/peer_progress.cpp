// The progress bar's peer: a standard progress bar over the range 0..1000.
#include "ui/progressbar.h"
#include "win32/peers_internal.h"

namespace win32 {

namespace {

class ProgressBarPeer : public WindowPeer {
 public:
  ProgressBarPeer(ui::ProgressBar& bar, HWND parent, const Look& look)
      : WindowPeer(bar), bar_(bar) {
    registerCommonClasses<ICC_PROGRESS_CLASS>();
    adopt(createChild(PROGRESS_CLASSW, bar, visibleEnabled(bar), 0, parent, look), look.font);
    SendMessageW(hwnd_, PBM_SETRANGE32, 0, ui::ProgressBar::kWhole);
    showPosition();
  }
  void changed(ui::Change what, int index) override {
    if (what == ui::Change::Position) return showPosition();
    WindowPeer::changed(what, index);
  }

 private:
  void showPosition() { SendMessageW(hwnd_, PBM_SETPOS, bar_.position(), 0); }
  ui::ProgressBar& bar_;
};

}  // namespace

constexpr KindPeer kProgressPeersList[] = {
    {ui::Kind::ProgressBar, makePeerAs<ProgressBarPeer, ui::ProgressBar>},
};
const std::span<const KindPeer> kProgressPeers = kProgressPeersList;

}  // namespace win32
