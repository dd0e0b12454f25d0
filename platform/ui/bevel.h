#pragma once

#include <QWidget>

namespace lx::ui {

// A bevel: a sunken box, a frame or one sunken line along an edge of its bounds, or nothing at
// all (a spacer). Which edge a line lies on matters on paper, so the shape is kept as such.
class TBevel : public QWidget
{
    Q_OBJECT
public:
    enum TBevelShape { bsBox, bsFrame, bsTopLine, bsBottomLine, bsLeftLine, bsRightLine, bsSpacer };

    explicit TBevel(QWidget *parent = nullptr, TBevelShape shape = bsBox);

    TBevelShape Shape() const { return m_shape; }
    void SetShape(TBevelShape shape);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    TBevelShape m_shape;
};

} // namespace lx::ui
