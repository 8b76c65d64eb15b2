#pragma once

#include <QWidget>

// The author window: a note from the author and the program's contact address.
class TAuthor : public QWidget
{
    Q_OBJECT

public:
    explicit TAuthor(QWidget *parent = nullptr);

private slots:
    void Button1Click();
};
