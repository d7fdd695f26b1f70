#pragma once
// A small host for the DataRet control: it sites the control by class name from a form file
// and drives it only through its properties and methods by name, as any host would.

#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;

// What the "Data file" panel shows for a data file path: the file's text as the control reads it
// (Latin-1), or in parentheses why there is none to show.
QString dataFilePanelText(const QString& path);

class HostWindow : public QWidget {
    Q_OBJECT
public:
    // control: the DataRet widget sited from the form (owned by the form).
    HostWindow(QWidget* form, QWidget* control, QWidget* parent = nullptr);

    void refresh();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void run(const char* method, bool withName);

    QWidget* control_;
    QLineEdit* dataFile_;
    QLineEdit* newValue_;
    QLineEdit* valueName_;
    QCheckBox* enabled_;
    QCheckBox* autoRewrite_;
    QListWidget* valueList_;
    QListWidget* allData_;
    QPlainTextEdit* rawFile_;
    QLabel* lastError_;
};
