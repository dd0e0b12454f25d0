#pragma once

#include <QString>
#include <QTextDocument>
#include <QWidget>

namespace lx::ui {

// A label that shows a piece of HTML with links. A click on a link reports its href
// (anchorClicked); every click on the label, on a link or beside it, reports clicked(). Both are
// reported after the mouse release has been handled, so a form they open gets the mouse.
// The cursor becomes a hand over links (over the whole label when asked).
class THTMLabel : public QWidget
{
    Q_OBJECT
public:
    explicit THTMLabel(QWidget *parent = nullptr);

    void setHtml(const QString &html);
    QString html() const { return m_html; }
    QString plainText() const { return m_document.toPlainText(); }
    const QTextDocument &document() const { return m_document; }

    // The href of the link at the position, "" when there is none.
    QString anchorAt(const QPoint &pos) const;
    // Where the link's text stands in the label; empty when it has no such link.
    QRect anchorRect(const QString &href) const;
    QStringList anchors() const;
    // A hand cursor over the whole label, for labels whose every click starts their task.
    void setHandCursor(bool everywhere);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

signals:
    void clicked();
    void anchorClicked(const QString &href);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void relayout();

    QString m_html;
    QTextDocument m_document;
    bool m_pressed = false;
    bool m_handEverywhere = false;
};

} // namespace lx::ui
