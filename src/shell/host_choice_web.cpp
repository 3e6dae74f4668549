// The browser's build: the page is the one display there is.
#include "host/web/web_host.h"
#include "shell/host_choice.h"

namespace {

class PageHost : public HostOnDemand {
 public:
  // Does not return: the program may be ending deep in its stack.
  void Ended(int status) override { pc::WebProgramEnded(status); }

 protected:
  std::unique_ptr<pc::Host> Make(std::string*) override { return std::make_unique<pc::WebHost>(); }
};

}  // namespace

HostChoice ChooseHost(DisplayChoice) { return {std::make_unique<PageHost>(), {}}; }
