#pragma once
// Printing's ties to the shell.

namespace hc {

// Lets A4 printing open web pages through the shell's launcher
// (openExternalUrl), which opens only web addresses. Called once at start-up
// by the composition root.
void registerPrinting();

}  // namespace hc
