#pragma once

#include <QImage>
#include <QPixmap>
#include <QRect>

// The pictures of the exercise forms and the launcher, drawn for this suite in code: small and
// friendly, clear at 1024 x 768. The installer writes the large ones into the "images" folder;
// the small ones are drawn when a form needs them.
namespace lx::pictures {

// The ruled lines of the paper on the board, under the rows of words a module writes there: the
// first rule and the distance between rules. Without rules the paper is plain.
struct PaperRules
{
    int first = 0;
    int pitch = 0;
};
// The paper on the board of Background, in the picture's co-ordinates.
QRect BoardPaper(int width = 1024, int height = 768);
QImage Background(int width = 1024, int height = 768, PaperRules rules = {});  // classroom wall with a school board
// A school board with its wooden frame and the sheet of paper on it, in a 1024 x 768 form.
struct Board
{
    QRect board;
    QRect paper;
    PaperRules rules;
};
// The board a module writes its lines on: the sheet holds every line, pencil and mark of the
// module's form. Modules that write no lines on it get the plain board of Background().
Board ModuleBoard(int module);
QImage Background(const Board &board);
QImage Girl(bool facingLeft = false);                     // the girl who talks in the balloon
QImage Tick();
QImage Cross();
QImage Pencil();
QImage RewardColoured();  // a curl that lights up for a word done right
QImage RewardGrey();
QImage ContinueArrow();
QImage ExitButton();
QImage Balloon(int width, int height);  // speech balloon on lime, the colour made transparent
QImage NoticeIcon();                    // the exclamation of the difficult-word notice

} // namespace lx::pictures
