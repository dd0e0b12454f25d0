#pragma once

#include <QImage>

// The scenes and reward pictures of the clicking and sorting exercises, drawn in code like the
// other pictures of the suite. The installer writes the scenes into "images".
namespace lx::pictures {

QImage Flag(bool coloured);   // reward of the syllable clicking
QImage Nut(bool coloured);    // reward of the two-chest sorting
QImage Speaker();             // a word cell that is heard, not read
QImage ClickingScene();       // "praxmod 4.bmp": a meadow with ten signs for the syllable cards
QImage SortingScene();        // "praxmod 1.bmp": a tree with two squirrels, the chests

} // namespace lx::pictures
