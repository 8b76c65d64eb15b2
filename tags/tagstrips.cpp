#include "tagstrips.h"

#include "ui_tagstrips.h"

#include <QLineEdit>

namespace {
// Panel1 stands at the top; the other strips stack below it.
constexpr int mainToolbarHeight = 25;
}

TagStrips::TagStrips(QWidget *parent)
    : QWidget(parent)
    , ui(std::make_unique<Ui::TagStrips>())
    , m_stack(mainToolbarHeight)
{
    ui->setupUi(this);
    m_layoutWidth = width();
    m_strips = {ui->Panel2,    ui->Options1,  ui->Options2,  ui->Options3,  ui->Options4,
                ui->Options5,  ui->Options6,  ui->Options7,  ui->Options8,  ui->Options9,
                ui->Options10, ui->Options11, ui->Options12, ui->Options13, ui->Options14};
    for (QWidget *strip : std::as_const(m_strips))
        m_stack.add(strip->y(), strip->height());
    m_lowerOf = {{ui->SpeedButton2, ui->SpeedButton1},   {ui->SpeedButton4, ui->SpeedButton3},
                 {ui->SpeedButton8, ui->SpeedButton7},   {ui->SpeedButton6, ui->SpeedButton5},
                 {ui->SpeedButton10, ui->SpeedButton9},  {ui->SpeedButton14, ui->SpeedButton13},
                 {ui->SpeedButton16, ui->SpeedButton15}, {ui->SpeedButton18, ui->SpeedButton17}};
    for (QWidget *upper : m_lowerOf.keys())
        showUpper(upper, true);
    layOutStrips();
}

TagStrips::~TagStrips() = default;

QSize TagStrips::sizeHint() const
{
    return {m_layoutWidth, height()};
}

void TagStrips::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layOutStrips();
}

void TagStrips::InsertComposed(const Pieces &pieces)
{
    QString joined;
    for (const QLineEdit *piece : pieces)
        joined += piece->text();
    emit insertRequested(joined);
}

void TagStrips::showStrip(QWidget *strip)
{
    m_stack.show(int(m_strips.indexOf(strip)));
    layOutStrips();
}

void TagStrips::hideStrip(QWidget *strip)
{
    m_stack.hide(int(m_strips.indexOf(strip)));
    layOutStrips();
}

void TagStrips::layOutStrips()
{
    ui->Panel1->setGeometry(0, 0, width(), mainToolbarHeight);
    for (int i = 0; i < m_strips.size(); ++i) {
        QWidget *strip = m_strips[i];
        strip->setGeometry(0, m_stack.top(i), width(), strip->height());
        strip->setVisible(m_stack.isShown(i));
    }
    setFixedHeight(m_stack.bottom());
}

void TagStrips::done(const Panel &panel, const Pieces &pieces)
{
    InsertComposed(pieces);
    close(panel);
}

void TagStrips::close(const Panel &panel)
{
    hideStrip(panel.strip);
    empty(panel);
}

void TagStrips::empty(const Panel &panel)
{
    for (QLineEdit *field : panel.emptied)
        field->clear();
}
