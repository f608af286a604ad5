#pragma once
// What the window asks of each of its main pages; a page that is not one has nothing to hold or to stop.
#include <QString>
#include <functional>
#include <stop_token>
#include <vector>

#include "app/widgets/failed_saves.h"

namespace tavrel::app::widgets {

class ShellPage {
public:
    // While the database cannot be opened the page's lists show no rows and take no input (nothing they show
    // could be saved); its commands stay, to ask again.
    virtual void HoldRows(bool held) = 0;
    // For a window that closes: stops long work and lets the saves already queued finish, then calls `ended`
    // with the saves that failed meanwhile (empty when every one was stored). Main thread only; `ended` is
    // called once, at once when nothing is left to do. Once `end` is triggered (the close stopped waiting and
    // has told the user), the saves still running or queued stop through their tokens.
    virtual void StopForClose(std::function<void(std::vector<FailedSave> failures)> ended,
                              std::stop_token end) = 0;
    // What the user entered here and has not saved, named for the close's question; empty when nothing is.
    virtual QString UnsavedInput() const { return {}; }
    // Saves that input as the page's Save does, queued as its other saves; false when the page refused it
    // (it has told the user why) and nothing was queued.
    virtual bool SaveUnsaved() { return true; }

protected:
    ~ShellPage() = default;
};

}  // namespace tavrel::app::widgets
