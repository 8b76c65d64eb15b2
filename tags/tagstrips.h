#pragma once

#include "stripstack.h"

#include <QHash>
#include <QList>
#include <QWidget>

#include <memory>

class QLineEdit;

namespace Ui {
class TagStrips;
}

// The strips above a document's editor: the main toolbar (Panel1), the second
// toolbar (Panel2) and the option panels (Options1 to Options14), all in one
// layout together with the fixed tag fragments (a1, b1, ...), hidden fields
// whose texts the composer reads.
//
// The strips know nothing of the document. A button either changes the strips
// (shows a panel, swaps a button's face), or says what to write: a line to
// append (the structural tags) or a text to insert at the caret, joined from
// fragments and the user's fields. The document window carries that out.
//
// The strips lie below Panel1 in the order StripStack gives; the widget's own
// height follows the shown strips, so the editor below it gets what is left.
// The handlers are bound in the layout by name; their bodies live in one file
// per theme.
class TagStrips : public QWidget
{
    Q_OBJECT

public:
    explicit TagStrips(QWidget *parent = nullptr);
    ~TagStrips() override;

    // As wide as the layout's strips, so that every field and button of a panel can be seen.
    QSize sizeHint() const override;

signals:
    // Paste-style insertion at the caret.
    void insertRequested(const QString &text);
    // A new last line of the text.
    void appendLineRequested(const QString &line);

protected:
    void resizeEvent(QResizeEvent *event) override;

private slots:
    // Main toolbar: structural pairs and the second-toolbar switch.
    void SpeedButton2Click();
    void SpeedButton1Click();
    void SpeedButton4Click();
    void SpeedButton3Click();
    void SpeedButton8Click();
    void SpeedButton7Click();
    void SpeedButton6Click();
    void SpeedButton5Click();
    void SpeedButton10Click();
    void SpeedButton9Click();

    // Second toolbar: panels and the line break.
    void SpeedButton12Click();
    void SpeedButton20Click();
    void SpeedButton11Click();
    void SpeedButton19Click();
    void SpeedButton21Click();
    void SpeedButton22Click();
    void SpeedButton23Click();
    void SpeedButton24Click();

    // Attribute panels.
    void aokClick();
    void acancelClick();
    void cssokClick();
    void csscancelClick();
    void cokClick();
    void ccancelClick();
    void lokClick();
    void lcancelClick();
    void pokClick();
    void pcancelClick();

    // Emphasis: bold.
    void SpeedButton14Click();
    void SpeedButton13Click();
    void bcancelClick();
    void bneverClick();
    void bnotnowClick();
    void bokClick();
    void bdokClick();
    void bdcancelClick();
    // Emphasis: italic.
    void SpeedButton16Click();
    void SpeedButton15Click();
    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click();
    void BitBtn4Click();
    void iokClick();
    void icancelClick();
    // Emphasis: underline.
    void SpeedButton18Click();
    void SpeedButton17Click();
    void BitBtn5Click();
    void BitBtn6Click();
    void BitBtn7Click();
    void BitBtn8Click();
    void uokClick();
    void ucancelClick();

    // Lists.
    void olokClick();
    void olindexClick();
    void olcancelClick();
    void liplusClick();
    void liokClick();
    void licancelClick();
    void liplus2Click();
    void liok2Click();
    void licancel2Click();

private:
    using Pieces = QList<const QLineEdit *>;

    // An option panel and the fields that its closing buttons empty.
    struct Panel
    {
        QWidget *strip;
        QList<QLineEdit *> emptied;
    };

    // One kind of emphasis: its asking button, prompt and text panel.
    struct Emphasis
    {
        QWidget *askButton; // hidden once the user stops being asked
        QWidget *prompt;
        QWidget *textPanel;
        const QLineEdit *opening;
        QLineEdit *text;
        const QLineEdit *closing;
    };

    // Emits the texts of the pieces joined in order.
    void InsertComposed(const Pieces &pieces);

    void showStrip(QWidget *strip);
    void hideStrip(QWidget *strip);
    void layOutStrips();

    // Shared panel mechanics: "Гатова" inserts the panel's pieces and closes it;
    // closing hides the panel and empties its fields.
    void insertAndClose(const Panel &panel, const Pieces &pieces);
    void closePanel(const Panel &panel);
    static void emptyFields(const Panel &panel);

    void openTag(QWidget *upper, const QString &tag);
    void closeTag(QWidget *upper, const QString &tag);
    // A stacked pair shows one of its buttons; the covered one is hidden, so
    // that assistive technology does not offer it either.
    void showUpper(QWidget *upper, bool shown);

    Panel anchorPanel() const;
    Panel styleBlockPanel() const;
    Panel fontPanel() const;
    Panel linkPanel() const;
    Panel paragraphPanel() const;

    Emphasis bold() const;
    Emphasis italic() const;
    Emphasis underline() const;
    void ask(const Emphasis &kind);
    void insertEmptyPair(const Emphasis &kind);
    void cancelPrompt(const Emphasis &kind);
    void stopAsking(const Emphasis &kind);
    void insertPairFromPrompt(const Emphasis &kind);
    void askForText(const Emphasis &kind);
    void insertPairWithText(const Emphasis &kind);
    void cancelText(const Emphasis &kind);

    void addItem(const Panel &panel, const Pieces &pieces);
    Panel listPanel() const;
    Pieces listOpening() const;
    Panel listItemsPanel() const;
    Pieces listItem() const;
    // Items on their own, outside any list tag.
    Panel looseItemsPanel() const;
    Pieces looseItem() const;

    std::unique_ptr<Ui::TagStrips> ui;
    int layoutWidth;
    QHash<QWidget *, QWidget *> lowerOf; // of each stacked pair, the lower button by the upper
    QList<QWidget *> strips; // by their index in stack
    StripStack stack;
};
