/*
 * Shows a form and drives its control by name alone, through Qt properties and invokable methods,
 * so it needs no header of the control. Edits in the fields are pushed to the control's
 * properties, and a button calls one method. After a button press or a click on the control,
 * refresh() reads the collections, the data file and the last error back, so the lists show the
 * control's state and not a copy kept here.
 */
#include "datastore/host/host_window.h"
#include "datastore/filetarget.h"

#include <QCheckBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMetaObject>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// Reads a collection property through its invokable Count/Item, as a host that knows only the
// control's interface would.
QStringList collectionTexts(QObject* collection, bool withKeys) {
    // A null collection gives an empty list. Count stays 0 if the call fails, which ends the same
    // way.
    QStringList out;
    if (!collection) return out;
    int count = 0;
    QMetaObject::invokeMethod(collection, "Count", Q_RETURN_ARG(int, count));
    QStringList keys;
    if (withKeys) QMetaObject::invokeMethod(collection, "Keys", Q_RETURN_ARG(QStringList, keys));
    // Item counts from 1 but the key list from 0, so item 1 goes with keys[0]: key "a" and value 5
    // give "a = 5". An item with no matching key is shown by its value alone.
    for (int i = 1; i <= count; ++i) {
        QVariant item;
        QMetaObject::invokeMethod(collection, "Item", Q_RETURN_ARG(QVariant, item),
                                  Q_ARG(QVariant, QVariant(i)));
        out.append(withKeys && i <= keys.size()
                       ? keys[i - 1] + QStringLiteral(" = ") + item.toString()
                       : item.toString());
    }
    return out;
}
} // namespace

QString dataFilePanelText(const QString& path) {
    using moxvale::FileTarget;
    if (FileTarget::namesNoFile(path)) return QStringLiteral("(no data file has been set)");
    // Read as the control reads it: a pipe or device named as the data file is never opened.
    FileTarget file(path);
    QByteArray bytes;
    // Latin-1 turns each byte into one character, so any content can be shown. An empty file gives
    // an empty text, not one of the messages below.
    if (file.read(&bytes)) return QString::fromLatin1(bytes);
    const QString quoted = FileTarget::quoted(path);
    QString why;
    switch (file.state()) {
    case FileTarget::State::Missing:
        why = file.why().isEmpty() ? quoted + QStringLiteral(" does not exist yet") : file.why();
        break;
    case FileTarget::State::Refused:
        // For a refused path why() is a phrase that continues the quoted path, as in "p" is a pipe
        // (FIFO), not a regular file.
        why = quoted + QLatin1Char(' ') + file.why();
        break;
    // Covers a path that could not be followed and also a regular file whose read failed.
    default:
        why = quoted + QStringLiteral(" cannot be read: ") + file.why();
        break;
    }
    return QStringLiteral("(no file: ") + why + QLatin1Char(')');
}

HostWindow::HostWindow(QWidget* form, QWidget* control, QWidget* parent)
    : QWidget(parent), control_(control) {
    setWindowTitle(QStringLiteral("DataRet Host"));
    auto* layout = new QVBoxLayout(this);
    // A form whose widgets were placed by hand has no layout: keep the size it was drawn at, so
    // the control stays in view.
    if (!form->layout()) form->setMinimumSize(form->size());
    // The layout makes this window the form's parent, so the form is deleted with the window.
    layout->addWidget(form);

    auto* props = new QGroupBox(QStringLiteral("Properties"));
    auto* pl = new QFormLayout(props);
    // The fields are filled before their signals are connected, so showing the control's values
    // does not write them back to it.
    dataFile_ = new QLineEdit(control_->property("DataFile").toString());
    newValue_ = new QLineEdit(control_->property("NewValueData").toString());
    valueName_ = new QLineEdit;
    enabled_ = new QCheckBox;
    enabled_->setChecked(control_->property("Enabled").toBool());
    autoRewrite_ = new QCheckBox;
    autoRewrite_->setChecked(control_->property("AutomaticRewrite").toBool());
    pl->addRow(QStringLiteral("DataFile"), dataFile_);
    pl->addRow(QStringLiteral("NewValueData"), newValue_);
    pl->addRow(QStringLiteral("Value name"), valueName_);
    pl->addRow(QStringLiteral("Enabled"), enabled_);
    pl->addRow(QStringLiteral("AutomaticRewrite"), autoRewrite_);
    layout->addWidget(props);

    // Set on Enter or loss of focus, so a half-typed path never reaches the control. NewValueData
    // below follows every keystroke instead.
    connect(dataFile_, &QLineEdit::editingFinished, this,
            [this] { control_->setProperty("DataFile", dataFile_->text()); });
    connect(newValue_, &QLineEdit::textChanged, this,
            [this](const QString& t) { control_->setProperty("NewValueData", t); });
    connect(enabled_, &QCheckBox::toggled, this,
            [this](bool on) { control_->setProperty("Enabled", on); });
    connect(autoRewrite_, &QCheckBox::toggled, this,
            [this](bool on) { control_->setProperty("AutomaticRewrite", on); });

    auto* buttons = new QHBoxLayout;
    const struct {
        const char* caption;
        const char* method;
        bool withName;
    } actions[] = {{"GetDataValues", "GetDataValues", false},
                   {"AddDataValue", "AddDataValue", true},
                   {"RewriteDataValue", "RewriteDataValue", true},
                   {"RemoveDataValue", "RemoveDataValue", true},
                   {"ClearAll", "ClearAll", false}};
    for (const auto& a : actions) {
        auto* b = new QPushButton(QString::fromLatin1(a.caption));
        buttons->addWidget(b);
        // Copied for the lambda, which outlives the local table. The pointer stays valid because
        // it leads to a string literal.
        const char* method = a.method;
        const bool withName = a.withName;
        connect(b, &QPushButton::clicked, this,
                [this, method, withName] { run(method, withName); });
    }
    layout->addLayout(buttons);

    auto* lists = new QHBoxLayout;
    valueList_ = new QListWidget;
    allData_ = new QListWidget;
    rawFile_ = new QPlainTextEdit;
    rawFile_->setReadOnly(true);
    // The first entry spells out its type so that the type of the whole list can be deduced.
    for (auto [title, w] : {std::pair<const char*, QWidget*>{"ValueList", valueList_},
                            {"AllData", allData_},
                            {"Data file", rawFile_}}) {
        auto* box = new QGroupBox(QString::fromLatin1(title));
        auto* bl = new QVBoxLayout(box);
        bl->addWidget(w);
        lists->addWidget(box);
    }
    layout->addLayout(lists);
    lastError_ = new QLabel;
    layout->addWidget(lastError_);

    // A click on the control reads the file; show what it read.
    control_->installEventFilter(this);
    refresh();
}

void HostWindow::run(const char* method, bool withName) {
    // Set again because a click on a button need not take the focus from the field, and then
    // editingFinished has not fired for the path just typed.
    control_->setProperty("DataFile", dataFile_->text());
    // Receives the method's return value, which is then dropped: the outcome is shown by the
    // refresh.
    QVariant result;
    if (withName)
        QMetaObject::invokeMethod(control_, method, Q_RETURN_ARG(QVariant, result),
                                  Q_ARG(QString, valueName_->text()));
    else
        QMetaObject::invokeMethod(control_, method, Q_RETURN_ARG(QVariant, result));
    refresh();
}

bool HostWindow::eventFilter(QObject* watched, QEvent* event) {
    // The filter runs before the control handles the release, so an immediate refresh would show
    // the old data. The zero timer puts it off until the event loop runs again, after the control
    // has acted.
    if (watched == control_ && event->type() == QEvent::MouseButtonRelease)
        QTimer::singleShot(0, this, &HostWindow::refresh);
    return QWidget::eventFilter(watched, event);
}

void HostWindow::refresh() {
    auto* values = control_->property("ValueList").value<QObject*>();
    auto* all = control_->property("AllData").value<QObject*>();
    valueList_->clear();
    valueList_->addItems(collectionTexts(values, false));
    allData_->clear();
    allData_->addItems(collectionTexts(all, true));
    // Takes the path from the control and not from the field, so the text shown belongs to the
    // file the control is set to, even while another path is being typed.
    rawFile_->setPlainText(dataFilePanelText(control_->property("DataFile").toString()));
    const QString err = control_->property("LastError").toString();
    lastError_->setText(err.isEmpty() ? QString() : QStringLiteral("Last error: ") + err);
}
