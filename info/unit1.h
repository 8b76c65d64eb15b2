#pragma once

#include <QWidget>

// The tutorial window: for now it only says that the tutorial is still to come.
class TForm2 : public QWidget
{
    Q_OBJECT

public:
    explicit TForm2(QWidget *parent = nullptr);

private slots:
    void ExitClick();
};
