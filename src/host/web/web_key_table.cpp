// Prints the page's copy of the key table (a JavaScript module) for the
// site; run under node when the site is built.
#include <cstdio>

#include "host/web/web_keys.h"

int main() {
  const std::string table = pc::WebKeyTableModule();
  return std::fwrite(table.data(), 1, table.size(), stdout) == table.size() ? 0 : 1;
}
