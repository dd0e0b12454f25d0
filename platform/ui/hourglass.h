#pragma once

namespace lx::ui {

// Shows the wait cursor for as long as the guard lives; the cursor comes back on every path out,
// exceptions included. Guards nest.
class Hourglass
{
public:
    Hourglass();
    ~Hourglass();
    Hourglass(const Hourglass &) = delete;
    Hourglass &operator=(const Hourglass &) = delete;
};

} // namespace lx::ui
