#pragma once

#include <QLabel>

#include <functional>

namespace lx::exercise {

// A picture that answers a click, as the popups' arrows and exit buttons do.
class TClickImage : public QLabel
{
    Q_OBJECT
public:
    explicit TClickImage(QWidget *parent = nullptr);
    void SetImage(const QImage &image);
    std::function<void()> OnClick;

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
};

} // namespace lx::exercise
