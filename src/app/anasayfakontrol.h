#pragma once
// The home shell: the selected tab and whether the user gets the admin tab.

#include "ui/controller.h"

#include <QObject>
#include <QPointer>
#include <QQmlEngine>

namespace zuvek::app {


class AnaSayfaKontrol : public ui::Controller {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int seciliSekme READ seciliSekme WRITE setSeciliSekme NOTIFY seciliSekmeChanged)
    Q_PROPERTY(bool adminMi READ adminMi NOTIFY adminMiChanged)
    Q_PROPERTY(int sekmeSayisi READ sekmeSayisi NOTIFY adminMiChanged)
public:
    explicit AnaSayfaKontrol(QObject *parent = nullptr);

    int seciliSekme() const { return seciliSekme_; }
    void setSeciliSekme(int index);
    bool adminMi() const { return adminMi_; }
    int sekmeSayisi() const { return adminMi_ ? 4 : 3; }

    // The start-up check; runs without being awaited by the shell.
    Q_INVOKABLE void adminKontrol();
    QCoro::Task<> adminKontrolAsync();

Q_SIGNALS:
    void seciliSekmeChanged();
    void adminMiChanged();

private:
    int seciliSekme_ = 0;
    bool adminMi_ = false;
};

} // namespace zuvek::app
