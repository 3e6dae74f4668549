// The results of a practice: words asked, wrong answers, hints, the mark
// and a recommendation (during the test only a notice).
#pragma once

#include <cstdint>

void ShowResults(int32_t asked, int32_t wrong);
