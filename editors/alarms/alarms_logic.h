#pragma once
// The Alarms_Remote editor: the five logic alarm inputs (one on show), the remote base radio
// (radio type, Yaesu model, prefix) and the remote base memories (10, or 40 with the RTC
// option; one on show). A memory's frequency and offset are edited apart and stored together
// as FreqString, the frequency digits followed by one offset digit.

#include "editors/common/editor_logic.h"

#include <memory>

namespace kvx {

// The Alarms editor's field and control names (see ControlName).
#define KVX_ALARMS_NAMES(X)                                                                        \
    X(CheckName, LogicAlarmEnabled)                                                                \
    X(ComboName, UseLowMacroSet)                                                                   \
    X(ComboName, UseHighMacroSet)                                                                  \
    X(ComboName, RadioType)                                                                        \
    X(ComboName, YaesuType)                                                                        \
    X(TextName, RemoteBasePrefixSet)                                                               \
    X(TextName, OtherFreqStringSet)                                                                \
    X(OptionName, MemoryOffset)                                                                    \
    X(TextName, OtherCTCSSSet)                                                                     \
    X(OptionName, CTCSSMode)                                                                       \
    X(OptionName, RadioMode)
namespace AlarmsNames {
KVX_DECLARE_NAMES(KVX_ALARMS_NAMES)
} // namespace AlarmsNames

class AlarmsRemoteLogic final : public EditorLogic {
    Q_OBJECT
public:
    explicit AlarmsRemoteLogic(QObject* parent = nullptr);
    ~AlarmsRemoteLogic() override;

    // Pending-edit codes of the text boxes.
    static constexpr int RemoteBasePrefixCode = 1;
    static constexpr int FrequencyCode = 2;
    static constexpr int CTCSSCode = 3;

    // Memories in use, fixed when the window is made: 40 with the RTC option, else 10.
    const int RemoteMemoryCount;
    int CurrentAlarm = 1;  // the logic alarm on show
    int CurrentMemory = 1; // the memory on show

    // Show another alarm or memory; choosing what to show is no edit.
    void AlarmNumSet_Click(int alarm);
    void OtherMemoryNum_Click(int memory);

    // The option frames of the memory on show, red while their working value differs.
    enum class Frame { Offset, PL, Mode };
    bool frameRed(Frame frame) const;
    // The working frequency digits and offset digit of memory i ("NONE" when unset).
    QString MemoryFrequency(int i) const;
    QString MemoryOffset(int i) const;

    struct MemorySplit;

protected:
    void loadWorkingCopy() override;
    void display() override;
    int elementOnShow(const Field& field) const override;
    void showElement(const Field& field, int element) override;
    void changed(const Field& field, int element) override;
    bool validateElement(int f, int element) override;
    // After the pending field's check: a Yaesu radio needs its model (else nothing is
    // applied), and memories that are partly set are warned of.
    bool checkBeforeCopy() override;
    void afterCopyBack() override;

private:
    AlarmsRemoteLogic(std::shared_ptr<MemorySplit> split, QObject* parent);
    bool isAlarmField(int f) const;
    int frameField(Frame frame) const;
    void showMemory();
    void warnOfPartlySetMemories() const;
    bool validatePrefix(int f);
    bool validateMemoryField(int f, int memory);

    std::shared_ptr<MemorySplit> split_;
    int prefix_, frequency_, ctcss_, radioType_, yaesuType_;
    int offset_, plMode_, radioMode_;
    bool frameRed_[3] = {false, false, false};
    QString warned_; // prefix the current-terminator warning was last shown for
};

} // namespace kvx
