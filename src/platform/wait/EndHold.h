#pragma once
// Work that an end of the program asked from outside (a system shutdown's SIGTERM, a closed terminal) waits for:
// a posting to the dealer's books is not cut off between the DMS's answer and the record of it, but finishes and
// is recorded first. The program's end asks EndHeld() and waits its turn; nested scopes count.
namespace kyx
{

// True while such work is under way anywhere in the process.
bool EndHeld();

// Marks such work under way for its lifetime.
class TEndHold
{
public:
    TEndHold();
    ~TEndHold();
    TEndHold(const TEndHold&) = delete;
    TEndHold& operator=(const TEndHold&) = delete;
};

} // namespace kyx
