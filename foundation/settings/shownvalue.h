#pragma once

namespace lx {

// A stored value as a settings form showed it, for forms that several teachers may have open at
// once: OK stores a value only when she changed it in the form, and only over the value as it was
// shown. A value she left alone keeps what another user stored since; one she changed that
// another user changed since is refused, never stored over that change.
template <class Stored, class InForm = Stored>
struct TShownValue
{
    Stored stored; // as read when the form showed it
    InForm inForm; // what the form showed of it

    bool ChangedHere(const InForm &now) const { return now != inForm; }
    bool ChangedElsewhere(const Stored &storedNow) const { return storedNow != stored; }
};

} // namespace lx
