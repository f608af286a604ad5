#pragma once
// A month's work in the real application, as its user does it by the window: every page, a file dialog
// opened and cancelled, the printouts saved as PDF, a preview, a backup saved; then the window closed. Run
// by the library paths' test under a tracer, the process started with TAVREL_MONTH_WORK naming the folder
// that the PDFs and the backup are saved to.
namespace tavrel::test {

inline constexpr const char* kMonthWorkFolder = "TAVREL_MONTH_WORK";
// Set where the start cannot make printouts: the work saves none.
inline constexpr const char* kMonthWorkWithoutPrintouts = "TAVREL_MONTH_WORK_NO_PRINT";

// The application's own start, main loop and end, with the work driven from inside it. 0 once every step
// ended as the user would see it; 2 when a step did not end within its bound; 3 when one ended otherwise.
int RunMonthWork(int argc, char** argv, const char* folder);

}  // namespace tavrel::test
