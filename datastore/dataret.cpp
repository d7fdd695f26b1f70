/*
 * Gives a host a small clickable widget in front of a data store. Host calls are passed straight
 * to the store member, which holds the settings and does the file work. Scalar setters compare
 * first and signal after the new value is in place, so a handler reads the current state. The
 * methods return an invalid QVariant whatever happens, and the outcome is read through LastError.
 * Releasing the left button over the picture reads the file, just as a call by name does.
 */
#include "datastore/dataret.h"

#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

using moxvale::DataCollection;
using moxvale::DataStore;

DataRet::DataRet(QWidget* parent) : QWidget(parent) {
    // Always the size of its picture, whatever the host asks.
    setFixedSize(32, 32);
    setToolTip(QStringLiteral("Data Retrieval Control"));
    store_.setMessageHook([this](const QString& title, const QString& text) {
        QMessageBox::warning(this, title, text);
    });
}

DataRet::~DataRet() = default;

void DataRet::setEnabledProperty(bool on) {
    // Enabled() looks at the widget's own flag, so under a disabled parent, setting true on a
    // control not itself disabled changes and signals nothing.
    if (on == Enabled()) return;
    setEnabled(on);
    Q_EMIT EnabledChanged();
}

void DataRet::setDataFile(const QVariant& path) {
    const QString p = path.toString();
    if (p == store_.dataFile()) return;
    store_.setDataFile(p);
    Q_EMIT DataFileChanged();
}

void DataRet::setAutomaticRewrite(bool on) {
    if (on == store_.automaticRewrite) return;
    store_.automaticRewrite = on;
    Q_EMIT AutomaticRewriteChanged();
}

void DataRet::setNewValueData(const QString& value) {
    if (value == store_.newValueData) return;
    store_.newValueData = value;
    Q_EMIT NewValueDataChanged();
}

void DataRet::setAllData(DataCollection* c) {
    // No comparison here: passing the same collection again still signals.
    store_.setAllData(c);
    Q_EMIT AllDataChanged();
}

void DataRet::setValueList(DataCollection* c) {
    store_.setValueList(c);
    Q_EMIT ValueListChanged();
}

void DataRet::setMessageHook(DataStore::MessageHook hook) {
    store_.setMessageHook(std::move(hook));
}

QVariant DataRet::ClearAll() {
    store_.clearAll();
    return {};
}

QVariant DataRet::AddDataValue(const QString& AddValueName) {
    store_.addDataValue(AddValueName);
    return {};
}

QVariant DataRet::RewriteDataValue(const QString& ValueName) {
    store_.rewriteDataValue(ValueName);
    return {};
}

QVariant DataRet::RemoveDataValue(const QString& RemoveValueName) {
    store_.removeDataValue(RemoveValueName);
    return {};
}

QVariant DataRet::GetDataValues() {
    store_.getDataValues();
    return {};
}

QPixmap DataRet::picture() {
    // A small drum of stored records with a key tag: "values kept in a file".
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor body(52, 101, 164), top(114, 159, 207), edge(32, 74, 135);
    p.setPen(QPen(edge, 1));
    p.setBrush(body);
    p.drawRect(QRectF(5, 7, 20, 19));
    p.drawEllipse(QRectF(5, 22, 20, 7));
    // Refilled without an outline down to y = 26, which hides the upper half of the bottom
    // ellipse's edge (22 to 25.5).
    p.setPen(Qt::NoPen);
    p.drawRect(QRectF(5.5, 8, 19, 18));
    p.setPen(QPen(edge, 1));
    p.setBrush(top);
    p.drawEllipse(QRectF(5, 4, 20, 7));
    p.setPen(QPen(QColor(220, 230, 245), 1));
    // Qt counts angles in sixteenths of a degree: from 180, a sweep of 180 draws the lower half.
    for (int y : {14, 19}) p.drawArc(QRectF(5, y - 3, 20, 7), 180 * 16, 180 * 16);
    p.setPen(QPen(QColor(80, 60, 10), 1));
    p.setBrush(QColor(237, 212, 0));
    QPainterPath tag;
    tag.moveTo(20, 17);
    tag.lineTo(29, 17);
    tag.lineTo(31, 20);
    tag.lineTo(29, 23);
    tag.lineTo(20, 23);
    tag.closeSubpath();
    p.drawPath(tag);
    p.drawEllipse(QRectF(21.5, 19, 2, 2));
    return pm;
}

void DataRet::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawPixmap(0, 0, picture());
}

void DataRet::mouseReleaseEvent(QMouseEvent* event) {
    // A release still arrives here after the pointer is dragged off, so leaving the control before
    // letting go cancels the read.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        GetDataValues();
    QWidget::mouseReleaseEvent(event);
}
