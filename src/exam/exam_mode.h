// The test: 168 typed words, then 169 chosen translations.
#pragma once

void ResetTestState();

void RunTest();
void DrawTestGauge();
