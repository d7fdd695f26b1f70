#pragma once
// The About window and the company information window: the program's own identity.

#include <QDialog>

class QLabel;

namespace kvx {

class About : public QDialog {
    Q_OBJECT
public:
    explicit About(QWidget* parent = nullptr);
    void Form_Load();
    void OK_Click();

    QLabel* lblProductName = nullptr;
    QLabel* lblVersion = nullptr;
};

class Company : public QDialog {
    Q_OBJECT
public:
    explicit Company(QWidget* parent = nullptr);
};

} // namespace kvx
