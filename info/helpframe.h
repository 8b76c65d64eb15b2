#pragma once

#include <QWidget>

// The help window: what the program is for, and a picture button that leads to the author.
class THelp : public QWidget
{
    Q_OBJECT

public:
    explicit THelp(QWidget *parent = nullptr);

private slots:
    void ExitClick();
    void SpeedButton1Click();
};
