/*
 * Maps button clicks, slider moves and a one-second timer to calls into VelmaroFM.dll, and writes
 * the answers back into the controls. The constructor only makes the controls and binds the
 * handlers; the receiver is first touched in FormCreate, once the form is complete, and let go in
 * FormClose. The volume has two ways in, the V buttons and the slider: the V buttons also move the
 * slider, whose change handler then sends the level again. EFrequency is the one store of the
 * current frequency, so tuning and scanning both start from its text.
 */
#include "Unit1.h"

#include <memory>
#include <string>

#include "Lib_Velmaro_FM.h"
#include "frequency.h"
#include "rds_text.h"

// Does not own the form, which Application keeps. It is assigned only after CreateForm returns, so
// it is still null while FormCreate runs.
TForm1 *Form1 = nullptr;

namespace {
const char ConsoleCaption[] = "VelmaroFM.dll Console";
}

TForm1::TForm1()
    : TForm("TForm1", ConsoleCaption, {415, 247, 545, 410}, {"MS Sans Serif", 11}),
      EFrequency(*this, {8, 40, 65, 21}),
      Button6(*this, {96, 8, 75, 25}, "Scan +"),
      Button4(*this, {96, 40, 75, 25}, "Tune"),
      Button5(*this, {96, 72, 75, 25}, "Scan -"),
      Button10(*this, {176, 40, 75, 25}, "Tune Muted"),
      TrackBar1(*this, {272, 88, 150, 45}, 1, 15, 1, 1),
      Button3(*this, {312, 48, 75, 25}, "Mute"),
      Button1(*this, {424, 8, 75, 25}, "V +"),
      Button2(*this, {424, 48, 75, 25}, "V -"),
      Edit3(*this, {8, 112, 257, 21}),
      Button8(*this, {8, 136, 75, 25}, "RDS Station"),
      Edit2(*this, {8, 168, 513, 21}),
      Button7(*this, {8, 200, 75, 25}, "RDS Text"),
      Memo1(*this, {8, 232, 513, 89}),
      Button9(*this, {8, 328, 153, 25}, "GetModuleComment"),
      Timer1(1000, true)
{
    OnCreate = Handler(this, &TForm1::FormCreate);
    OnClose = Handler(this, &TForm1::FormClose);
    Button6.OnClick = Handler(this, &TForm1::Button6Click);
    Button4.OnClick = Handler(this, &TForm1::Button4Click);
    Button5.OnClick = Handler(this, &TForm1::Button5Click);
    Button10.OnClick = Handler(this, &TForm1::Button10Click);
    TrackBar1.OnChange = Handler(this, &TForm1::TrackBar1Change);
    Button3.OnClick = Handler(this, &TForm1::Button3Click);
    Button1.OnClick = Handler(this, &TForm1::Button1Click);
    Button2.OnClick = Handler(this, &TForm1::Button2Click);
    Button8.OnClick = Handler(this, &TForm1::Button8Click);
    Button7.OnClick = Handler(this, &TForm1::Button7Click);
    Button9.OnClick = Handler(this, &TForm1::Button9Click);
    Timer1.OnTimer = Handler(this, &TForm1::Timer1Timer);
}

void TForm1::FormCreate(TObject *)
{
    if (!HWInit())
        MessageBoxA(Handle(), "Init has failed!", "Failure", MB_OK);
    // The slider starts at 1, so a level of 20 moves it to 15 and sends SetVolume(15, 15), while a
    // level of 0 or 1 leaves it where it is and sends nothing.
    ConsoleVolume = GetVolume();
    ConsoleStartFrequency = 89.2;
    // The start frequency goes through the field and is read back from it, so what is tuned is
    // what the user sees.
    EFrequency.SetText(MegahertzText(ConsoleStartFrequency));
    TuneFreq(MegahertzTextToKilohertz(EFrequency.Text()));
    // Clamped to the slider's range; a move raises TrackBar1Change.
    TrackBar1.SetPosition(ConsoleVolume);
    SetMute(ConsoleMuted);
}

// Raised on WM_CLOSE before the window is destroyed, so Handle() can still own the message box.
// The form closes whatever HWDeInit returns.
void TForm1::FormClose(TObject *)
{
    if (!HWDeInit())
        MessageBoxA(Handle(), "The deinit has failed!", "Failure", MB_OK);
}

// Tests a freshly read level, not the stored one: 14 still steps up, 15 returns before the mute
// state is touched. After a step the console counts as unmuted, so the next click on Button3
// mutes.
void TForm1::Button1Click(TObject *)
{
    ConsoleVolume = GetVolume();
    if (ConsoleVolume > 14)
        return;
    VolumeUpDown(1);
    ConsoleVolume = GetVolume();
    TrackBar1.SetPosition(ConsoleVolume);
    ConsoleMuted = false;
    Button3.SetCaption("Mute");
}

// Stops at 1, the slider's lower end, so 2 is the lowest level that still steps down.
void TForm1::Button2Click(TObject *)
{
    ConsoleVolume = GetVolume();
    if (ConsoleVolume <= 1)
        return;
    VolumeUpDown(-1);
    ConsoleVolume = GetVolume();
    TrackBar1.SetPosition(ConsoleVolume);
    ConsoleMuted = false;
    Button3.SetCaption("Mute");
}

// Runs for the user's moves and for SetPosition alike. The position stays within 1..15, so the
// cast loses nothing; the level is read back instead of assumed.
void TForm1::TrackBar1Change(TObject *)
{
    const uint16_t level = static_cast<uint16_t>(TrackBar1.Position());
    SetVolume(level, level);
    ConsoleVolume = GetVolume();
}

void TForm1::Button3Click(TObject *)
{
    ConsoleMuted = !ConsoleMuted;
    SetMute(ConsoleMuted);
    Button3.SetCaption(ConsoleMuted ? "UnMute" : "Mute");
}

// The text is converted before the call, so an exception from the conversion leaves the tuner
// alone and is shown by Application.Guard.
void TForm1::Button4Click(TObject *) { TuneFreq(MegahertzTextToKilohertz(EFrequency.Text())); }

void TForm1::Button10Click(TObject *) { TuneFreqMuted(MegahertzTextToKilohertz(EFrequency.Text())); }

void TForm1::Button6Click(TObject *)
{
    // The result replaces the field's text, so the next scan or tune starts from it.
    EFrequency.SetText(KilohertzToMegahertzText(ScanStation(1, WholeMegahertz(EFrequency.Text()))));
}

void TForm1::Button5Click(TObject *)
{
    EFrequency.SetText(KilohertzToMegahertzText(ScanStation(0, WholeMegahertz(EFrequency.Text()))));
}

void TForm1::Button7Click(TObject *)
{
    std::unique_ptr<wchar_t[]> buffer = NewRdsBuffer();
    // A false result empties the field, unlike Button8Click, which then keeps the last name shown.
    Edit2.SetText(GetRdsText(buffer.get()) ? RdsBufferText(buffer.get()) : std::string());
}

void TForm1::Button8Click(TObject *)
{
    std::unique_ptr<wchar_t[]> buffer = NewRdsBuffer();
    int32_t value = 0;  // the receiver may write here; the console does not read it
    if (GetRdsStation(&value, buffer.get()))
        Edit3.SetText(RdsBufferText(buffer.get()));
}

void TForm1::Button9Click(TObject *)
{
    const char *comment = GetModuleComment();
    Memo1.Lines.SetText(comment != nullptr ? comment : "");
}

void TForm1::Timer1Timer(TObject *Sender)
{
    // Both handlers ignore their sender, so the timer can call them as if the buttons were
    // clicked.
    Button7Click(Sender);
    Button8Click(Sender);
}
