#pragma once
// Ending the program from inside it.
#include <exception>

namespace vm {

// Thrown while the program starts (e.g. the tab-1 form cannot be initialised, after its
// error was logged) to end the process with `code` and no further report.
class ExitRequest : public std::exception {
public:
    explicit ExitRequest(int code) : m_code(code) {}
    int code() const { return m_code; }
    const char *what() const noexcept override { return "exit requested"; }

private:
    int m_code;
};

// The tabs' exit buttons: closes the progress dialogs, asks running workers to stop and
// leaves the event loop with `code`; start-up then waits for the workers and ends
// (the windows close as the main window is destroyed).
void exit_program(int code = 0);

}  // namespace vm
