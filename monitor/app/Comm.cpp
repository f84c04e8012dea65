/*
 * Offers ports and devices as one group of radio buttons and turns the checked button's id into
 * choice. FormCreate can fill choice from the program arguments beforehand; otherwise
 * Button_ContinueClick does so just before accepting. A rejected dialog leaves choice as it was.
 */
#include "Comm.h"

#include <QRadioButton>

#include "dorv_serial.h"
#include "shell.h"

namespace {

// Button ids: 1..4 the COM ports, then these, then one per adapter found.
constexpr int ID_SIM = 10;
constexpr int ID_TCP = 11;
// Has to stay the highest id, since anything from here up is read as an index into devices_.
constexpr int ID_DEVICE = 100;

} // namespace

TForm_Comm::TForm_Comm(QWidget* parent, const std::string& dev) : QDialog(parent) {
    ui.setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    QRadioButton* const com[] = {ui.RadioButton_COM1, ui.RadioButton_COM2, ui.RadioButton_COM3,
                                 ui.RadioButton_COM4};
    QLabel* const mapped[] = {ui.Label_COM1Device, ui.Label_COM2Device, ui.Label_COM3Device,
                              ui.Label_COM4Device};
    for (int i = 0; i < 4; ++i) {
        group_.addButton(com[i], i + 1);
        mapped[i]->setText(QString::fromStdString("\u2192 " + serial_device_for_port(i + 1)));
    }
    group_.addButton(ui.RadioButton_Sim, ID_SIM);
    group_.addButton(ui.RadioButton_Tcp, ID_TCP);

    devices_ = list_serial_devices(dev);
    ui.Label_NoDevices->setVisible(devices_.empty());
    int row = 0;
    for (const std::string& d : devices_) {
        auto* b = new QRadioButton(QString::fromStdString(d), ui.GroupBox_Devices);
        b->setObjectName(QString("RadioButton_Device%1").arg(row + 1));
        // The third adapter, row 2, gets id 102 and is looked up again as devices_[102 - 100], so
        // devices_ must keep its order while the dialog lives.
        group_.addButton(b, ID_DEVICE + row);
        // Above the simulator and the TCP row.
        ui.Grid_Devices->addWidget(b, 100 + row++, 0, 1, 2);
    }
    // Adapters fill the grid from row 100, so up to 100 of them stay above rows 200 and 201.
    if (!devices_.empty()) {
        ui.Grid_Devices->removeWidget(ui.RadioButton_Sim);
        ui.Grid_Devices->removeWidget(ui.RadioButton_Tcp);
        ui.Grid_Devices->removeWidget(ui.Edit_Tcp);
        ui.Grid_Devices->addWidget(ui.RadioButton_Sim, 200, 0, 1, 2);
        ui.Grid_Devices->addWidget(ui.RadioButton_Tcp, 201, 0);
        ui.Grid_Devices->addWidget(ui.Edit_Tcp, 201, 1);
    }
    // textEdited fires for the user's typing, not for setText().
    connect(ui.Edit_Tcp, &QLineEdit::textEdited, ui.RadioButton_Tcp,
            [this] { ui.RadioButton_Tcp->setChecked(true); });
    connect(ui.Button_Continue, &QPushButton::clicked, this, &TForm_Comm::Button_ContinueClick);
    setFixedSize(sizeHint());
}

void TForm_Comm::FormCreate(const QStringList& args) {
    if (args.isEmpty()) return;
    choice.port = port_from_arg(args.first().toStdString());
    choice.device.clear();
}

void TForm_Comm::Button_ContinueClick() {
    const int id = group_.checkedId();
    if (id == ID_TCP && ui.Edit_Tcp->text().trimmed().isEmpty()) {
        ui.Edit_Tcp->setFocus(); // a server to connect to first
        return;
    }
    // With no button checked checkedId() is -1, which falls through to the last branch and chooses
    // port 2.
    if (id >= 1 && id <= 4)
        choice = {id, {}};
    else if (id == ID_SIM)
        choice = {OTHER_DEVICE_PORT, "sim"};
    else if (id == ID_TCP)
        choice = {OTHER_DEVICE_PORT, tcp_device_name(ui.Edit_Tcp->text().trimmed().toStdString())};
    else if (id >= ID_DEVICE)
        choice = {OTHER_DEVICE_PORT, devices_[static_cast<size_t>(id - ID_DEVICE)]};
    else
        choice = {2, {}};
    accept();
}

std::string tcp_device_name(const std::string& typed) {
    // Searching back from position 0 makes this a prefix test: "host:99" becomes "tcp:host:99",
    // while "tcp:host:99" is returned unchanged.
    if (typed.rfind("tcp:", 0) == 0) return typed;
    return "tcp:" + typed;
}
