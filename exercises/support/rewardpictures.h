#pragma once

#include <QImage>
#include <QList>
#include <QRect>

// The rewards and scenes of the listening, sorting and look-erase exercises, drawn in code like
// the other pictures of the suite. The installer writes the scenes into "images".
namespace lx::pictures {

QImage Pot(bool coloured);     // reward of the listening syllable cards
QImage Cup(bool coloured);     // reward of the mouse-hole sorting
QImage Sun(bool coloured);     // reward of look-erase-type
QImage Eraser();               // "wisser.bmp": the button that wipes the board
QImage CardPicture(int card);  // the small picture above syllable card 1 … 12
QImage ListeningScene();       // "praxmod 10.bmp": a market with twelve stalls
QImage MouseScene();           // "praxmod 13.bmp": a wall with three mouse holes
// The mouse holes of MouseScene, in the form's co-ordinates: the form's hot spots lie over them.
QList<QRect> MouseHoles();
QImage BoardScene();           // "praxmod 11.bmp": a black board on the classroom wall

} // namespace lx::pictures
