#pragma once

#include "stripstack.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QWidget>

#include <memory>

class QLineEdit;
class QPushButton;

namespace Ui {
class TagStrips;
class SecondToolbar;
class AnchorStrip;
class StyleBlockStrip;
class BoldPrompt;
class BoldTextStrip;
class ItalicPrompt;
class ItalicTextStrip;
class UnderlinePrompt;
class UnderlineTextStrip;
class FontStrip;
class LinkStrip;
class ParagraphStrip;
class ListStrip;
class ListItemsStrip;
class LooseItemsStrip;
class TagFragments;
}

// The strips above a document's editor: the main toolbar (Panel1), the second
// toolbar (Panel2) and the option panels (Options1 to Options14), together with
// the fixed tag fragments (a1, b1, ...), hidden fields whose texts the composer
// reads.
//
// Panel1 is built with the widget (tagstrips.ui). Every other strip has a layout
// of its own (strips/*.ui) that adds it to this widget at its place in the whole
// layout; it is built the first time it is shown, and the fragments the first
// time one is read, so that a new window costs only what it shows.
//
// In a strip, Enter in a field presses the strip's writing button ("Гатова",
// or "Уставіць" of a prompt) and Esc its "Скасаваць"; a focused button takes
// Enter itself.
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

    // A seam for tests: builds every strip not built yet, in the layout's order,
    // hidden as it would be before its first showing. The program itself builds a
    // strip only when it is first shown, and a strip once shown has moved in the stack.
    void buildEveryStrip();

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
    // Panel1 stands at the top; the other strips stack below it.
    static constexpr int mainToolbarHeight = 25;

    // The fields whose texts make up what a button writes, in order: fixed
    // fragments and the user's fields.
    using Fields = QList<const QLineEdit *>;

    // An option panel and the fields that its closing buttons empty.
    struct Panel
    {
        QWidget *strip;
        QList<QLineEdit *> emptied;
    };

    // One kind of emphasis: its asking button, prompt and text panel, each
    // reached through a function so that only what is used gets built.
    struct Emphasis
    {
        QWidget *(*askButton)(TagStrips &); // hidden once the user stops being asked
        QWidget *(*prompt)(TagStrips &);
        Panel (*textPanel)(TagStrips &); // with its one field
        Fields (*pair)(TagStrips &);     // the opening and the closing tag
    };

    // Emits the texts of the fields joined in order.
    void InsertComposed(const Fields &fields);

    void showStrip(QWidget *strip);
    void hideStrip(QWidget *strip);
    void layOutStrips();

    // Shared panel mechanics: "Гатова" inserts the panel's fields and closes it;
    // closing hides the panel and empties its fields.
    void insertAndClose(const Panel &panel, const Fields &fields);
    void closePanel(const Panel &panel);
    static void emptyFields(const Panel &panel);

    void openTag(QWidget *upper, const QString &tag);
    void closeTag(QWidget *upper, const QString &tag);
    // A stacked pair shows one of its buttons; the covered one is hidden, so
    // that assistive technology does not offer it either. A pair is named by its upper button.
    enum class Face { Upper, Lower };
    void showFace(QWidget *upper, Face face);

    Panel anchorPanel();
    Panel styleBlockPanel();
    Panel fontPanel();
    Panel linkPanel();
    Panel paragraphPanel();

    Emphasis bold();
    Emphasis italic();
    Emphasis underline();
    void ask(const Emphasis &kind);
    void insertEmptyPair(const Emphasis &kind);
    void cancelPrompt(const Emphasis &kind);
    void stopAsking(const Emphasis &kind);
    void insertPairFromPrompt(const Emphasis &kind);
    void askForText(const Emphasis &kind);
    void insertPairWithText(const Emphasis &kind);
    void cancelText(const Emphasis &kind);

    void addItem(const Panel &panel, const Fields &fields);
    Panel listPanel();
    Fields listOpening();
    Panel listItemsPanel();
    Fields listItem();
    // Items on their own, outside any list tag.
    Panel looseItemsPanel();
    Fields looseItem();

    // Each strip's layout, built on first use. A strip that is built is added to
    // the stack and takes its place in the focus chain.
    Ui::SecondToolbar &secondToolbar();
    Ui::AnchorStrip &anchorStrip();
    Ui::StyleBlockStrip &styleBlockStrip();
    Ui::BoldPrompt &boldPrompt();
    Ui::BoldTextStrip &boldTextStrip();
    Ui::ItalicPrompt &italicPrompt();
    Ui::ItalicTextStrip &italicTextStrip();
    Ui::UnderlinePrompt &underlinePrompt();
    Ui::UnderlineTextStrip &underlineTextStrip();
    Ui::FontStrip &fontStrip();
    Ui::LinkStrip &linkStrip();
    Ui::ParagraphStrip &paragraphStrip();
    Ui::ListStrip &listStrip();
    Ui::ListItemsStrip &listItemsStrip();
    Ui::LooseItemsStrip &looseItemsStrip();
    Ui::TagFragments &fragments();

    // writing: the button Enter in the strip's fields presses; cancel: the one Esc presses.
    template<class Form, class Layout>
    Form &built(std::unique_ptr<Form> &form, QWidget *Layout::*strip, QPushButton *Layout::*writing = nullptr,
                QPushButton *Layout::*cancel = nullptr);
    void addStrip(QWidget *strip, QPushButton *writing, QPushButton *cancel);
    static void bindKeys(QWidget *strip, QPushButton *writing, QPushButton *cancel);
    // Tab goes through the strips in the layout's order, whatever the order they were built in.
    void chainFocus();

    std::unique_ptr<Ui::TagStrips> ui;
    std::unique_ptr<Ui::SecondToolbar> secondToolbarForm;
    std::unique_ptr<Ui::AnchorStrip> anchorForm;
    std::unique_ptr<Ui::StyleBlockStrip> styleBlockForm;
    std::unique_ptr<Ui::BoldPrompt> boldPromptForm;
    std::unique_ptr<Ui::BoldTextStrip> boldTextForm;
    std::unique_ptr<Ui::ItalicPrompt> italicPromptForm;
    std::unique_ptr<Ui::ItalicTextStrip> italicTextForm;
    std::unique_ptr<Ui::UnderlinePrompt> underlinePromptForm;
    std::unique_ptr<Ui::UnderlineTextStrip> underlineTextForm;
    std::unique_ptr<Ui::FontStrip> fontForm;
    std::unique_ptr<Ui::LinkStrip> linkForm;
    std::unique_ptr<Ui::ParagraphStrip> paragraphForm;
    std::unique_ptr<Ui::ListStrip> listForm;
    std::unique_ptr<Ui::ListItemsStrip> listItemsForm;
    std::unique_ptr<Ui::LooseItemsStrip> looseItemsForm;
    std::unique_ptr<Ui::TagFragments> fragmentsForm;

    int layoutWidth;
    QHash<QWidget *, QWidget *> lowerOf; // of each stacked pair, the lower button by the upper
    QList<QWidget *> strips; // the built ones, by their index in stack
    QMap<int, QList<QWidget *>> tabStops; // of each built strip by its place in the layout, its Tab order
    StripStack stack;
};
