#pragma once

#include "app/Observable.h"

namespace q51
{

// Which face the panel shows: the whole panel (false) or the compact part face (true).
// Main thread only.
class FaceMode
{
public:
    bool part() const { return part_; }
    void setPart(bool part)
    {
        if (part == part_) return;
        part_ = part;
        changes.sendChange();
    }

    Observable changes;

private:
    bool part_ = false;
};

} // namespace q51
