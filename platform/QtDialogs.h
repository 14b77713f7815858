/*
 * Implements the dialogs with Qt widgets, keeping a parent window and the last chosen file between
 * calls.
 */
#pragma once

#include "platform/Dialogs.h"

class QWidget;

namespace platform {

class QtDialogs final : public Dialogs {
public:
    explicit QtDialogs(QWidget* parent = nullptr) : m_parent(parent) {}
    void setParent(QWidget* parent) { m_parent = parent; }

    MsgResult messageBox(const QString& text, MsgIcon icon, MsgButtons buttons, const QString& title) override;
    QString inputBox(const QString& prompt, const QString& title, const QString& defaultText) override;
    QString openFile(const QString& filter, const QString& initialFolder) override;
    QString lastFileName() const override { return m_lastFileName; }

    // "Wave files|*.wav|All|*.*" to Qt's "Wave files (*.wav);;All (*.*)".
    static QString toQtFilter(const QString& filter);

private:
    // Not owned: nothing here deletes it, so it must stay valid while boxes are shown.
    QWidget* m_parent;
    // The path as chosen, empty until a first file is picked.
    QString m_lastFileName;
};

} // namespace platform
