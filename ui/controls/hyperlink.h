#pragma once
// A clickable text that opens an address through its owner.

#include <QLabel>
#include <QString>

#include <functional>

namespace tavrinex::ui {

// A text that opens an address when clicked: underlined, in link colours,
// with the hand pointer. It opens nothing itself; the owner's opener does
// (so the program decides how addresses are opened, and tests see them).
class CHyperLink : public QLabel {
    Q_OBJECT

  public:
    using Opener = std::function<void(const QString& address)>;

    explicit CHyperLink(QWidget* parent = nullptr);

    // The address opened on a click; the shown text stays as it is.
    void setUrl(const QString& address) { address_ = address; }
    const QString& url() const { return address_; }
    void setOpener(Opener opener) { opener_ = std::move(opener); }
    // Set once the link was opened; it then shows the visited colour.
    bool isVisited() const { return visited_; }

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void open();
    void setLinkColour(const QColor& colour);

    QString address_;
    Opener opener_;
    bool pressed_ = false;
    bool visited_ = false;
};

}  // namespace tavrinex::ui
