#include "app/about_form.h"

#include "core/version.h"
#include "platform/qt/qt_text.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>
#include <functional>

namespace orvik {

using platform::qt::qt_text;
using platform::qt::text;

namespace {

// Blue underlined text with a hand cursor that runs `clicked` on a left click.
class link_label final : public QLabel {
public:
    // `clicked` must not be empty: the release handler calls it unchecked, and an empty
    // std::function throws.
    link_label(const QString& caption, std::function<void()> clicked, QWidget* parent)
        : QLabel(caption, parent), clicked_(std::move(clicked)) {
        setCursor(Qt::PointingHandCursor);
        QFont underlined = font();
        underlined.setUnderline(true);
        setFont(underlined);
        QPalette colors = palette();
        colors.setColor(QPalette::WindowText, Qt::blue);
        setPalette(colors);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        // Qt keeps sending mouse events to the widget where the button went down, so the release
        // can lie outside the label; dragging off the link cancels the click.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            clicked_();
        QLabel::mouseReleaseEvent(event);
    }

private:
    std::function<void()> clicked_;
};

QLabel* line(const QString& caption, QWidget* parent, const char* name) {
    auto* label = new QLabel(caption, parent);
    label->setObjectName(name);
    return label;
}

} // namespace

TAboutForm::TAboutForm(platform::desktop& desktop, std::string help_address, QWidget* owner)
    : QDialog(owner), desktop_(desktop), help_address_(std::move(help_address)) {
    setObjectName("AboutForm");
    setWindowTitle(qt_text("about", "О программе"));

    auto* icon = new QLabel(this);
    icon->setObjectName("ProgramIcon");
    icon->setPixmap(QIcon(":/icons/tree-1.svg").pixmap(48, 48));
    icon->setAlignment(Qt::AlignTop);

    auto* product = line("Orvik RSS Aggregator", this, "ProductName");
    QFont large = product->font();
    large.setBold(true);
    large.setPointSizeF(large.pointSizeF() * 1.6);
    product->setFont(large);

    auto* lines = new QVBoxLayout;
    lines->addWidget(product);
    lines->addWidget(
        line(qt_text("about", "версия ") + QString::fromLatin1(program_version), this, "Version"));
    lines->addWidget(line(qt_text("about", "программа чтения новостей"), this, "Comments"));
    lines->addWidget(line(qt_text("about", "распространяется свободно"), this, "Copyright"));
    lines->addSpacing(8);
    lines->addWidget(line(text("© 2026 Orvik RSS Aggregator developers"), this, "Maker"));
    WebLabel = new link_label(
        qt_text("about", "Справка по программе"), [this] { desktop_.shell_open(help_address_); },
        this);
    WebLabel->setObjectName("WebLabel");
    WebLabel->setToolTip(platform::qt::to_qt(help_address_));
    lines->addWidget(WebLabel);

    auto* top = new QHBoxLayout;
    top->addWidget(icon);
    top->addSpacing(12);
    top->addLayout(lines);

    OkButton = new QPushButton("Ok", this);
    OkButton->setObjectName("OkButton");
    OkButton->setDefault(true);
    connect(OkButton, &QPushButton::clicked, this, &QDialog::accept);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OkButton);
    buttons->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addSpacing(12);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TAboutForm::show_modal() {
    // The size must be final before centring. With an owner's frame of 1000x640 at (100, 100) the
    // centre is (599, 419); a 400x200 box has its own at (199, 99) and moves to (400, 320).
    adjustSize();
    if (QWidget* owner = parentWidget())
        move(owner->frameGeometry().center() - rect().center());
    exec();
}

} // namespace orvik
