#pragma once
// The distribution data module on an application server as the load entry and the form set
// it up, without a window: the framework's generic data module beside it (made when the
// process has none: a second session, a second desktop, shares the first one's), the server
// handed over, a stand-in screen. Needs a QApplication.
// Threading: the user-interface thread. Ownership: owns the modules (through a Qt owner) and
// the stand-in screen; the server is borrowed and must outlive the session.
#include "store/DNmDiZem.h"
#include "suite/framework/Ugnlibre.h"
#include "tests/support/StubScreen.h"
#include "platform/ui/Application.h"

#include <memory>

namespace testsupport {

class ModuleSession {
public:
    explicit ModuleSession(db::RemoteServer &server) : m_owner(std::make_unique<QObject>())
    {
        if (DtmGnLibre == nullptr)
            new TDtmGnLibre(m_owner.get()); // sets DtmGnLibre
        m_module = new TDtmNmDiZem(m_owner.get());
        m_module->setRemoteServer(&server);
        m_screen = std::make_unique<StubScreen>(*m_module);
        m_module->setScreen(m_screen.get());
    }
    ~ModuleSession()
    {
        m_module->setScreen(nullptr); // the module's last events must not reach a freed screen
        m_owner.reset();
    }
    ModuleSession(const ModuleSession &) = delete;
    ModuleSession &operator=(const ModuleSession &) = delete;

    // As a desktop of the user DEMO with `company` chosen, which is also its accounting
    // company, each post sent to the server at once as the screen's base form does.
    void actAsDesktop(int company)
    {
        ui::application().setTag(company);
        m_module->gEmpresaZemar = company;
        m_module->gStCodUsua = QStringLiteral("DEMO");
        m_module->QryNmDiZem.setApplyOnPost(true);
    }

    TDtmNmDiZem &module() const { return *m_module; }
    TDtmGnLibre &libre() const { return *DtmGnLibre; }
    StubScreen &screen() const { return *m_screen; }

private:
    std::unique_ptr<QObject> m_owner;
    TDtmNmDiZem *m_module = nullptr;
    std::unique_ptr<StubScreen> m_screen;
};

} // namespace testsupport
