// The console's one window: a button per plug-in operation, the frequency
// field, the volume slider, the RDS fields and a one-second RDS refresh.
#pragma once

#include <stdint.h>

#include "forms/controls.h"
#include "forms/form.h"
#include "forms/timer.h"

class TForm1 : public TForm {
public:
    TForm1();

    // The controls and their captions. The declaration order is the tab
    // order: members are made in this order, and Tab follows the order in
    // which the windows were made.
    TEdit EFrequency;     // the frequency in MHz, two decimals
    TButton Button6;      // "Scan +"      -> Button6Click
    TButton Button4;      // "Tune"        -> Button4Click
    TButton Button5;      // "Scan -"      -> Button5Click
    TButton Button10;     // "Tune Muted"  -> Button10Click
    TTrackBar TrackBar1;  // volume 1..15  -> TrackBar1Change
    TButton Button3;      // "Mute", "UnMute" while muted -> Button3Click
    TButton Button1;      // "V +"         -> Button1Click
    TButton Button2;      // "V -"         -> Button2Click
    TEdit Edit3;          // the RDS station name
    TButton Button8;      // "RDS Station" -> Button8Click
    TEdit Edit2;          // the RDS text
    TButton Button7;      // "RDS Text"    -> Button7Click
    TMemo Memo1;          // the module comment
    TButton Button9;      // "GetModuleComment" -> Button9Click
    TTimer Timer1;        // every second  -> Timer1Timer

    // The handlers, in the same order: the form's, then one per control.
    void FormCreate(TObject *Sender);       // HWInit, tunes the start frequency
    void FormClose(TObject *Sender);        // HWDeInit
    void Button6Click(TObject *Sender);     // "Scan +": ScanStation up
    void Button4Click(TObject *Sender);     // "Tune": TuneFreq
    void Button5Click(TObject *Sender);     // "Scan -": ScanStation down
    void Button10Click(TObject *Sender);    // "Tune Muted": TuneFreqMuted
    void TrackBar1Change(TObject *Sender);  // SetVolume
    void Button3Click(TObject *Sender);     // "Mute" / "UnMute": SetMute
    void Button1Click(TObject *Sender);     // "V +": VolumeUpDown(1)
    void Button2Click(TObject *Sender);     // "V -": VolumeUpDown(-1)
    void Button8Click(TObject *Sender);     // "RDS Station": GetRdsStation
    void Button7Click(TObject *Sender);     // "RDS Text": GetRdsText
    void Button9Click(TObject *Sender);     // "GetModuleComment"
    void Timer1Timer(TObject *Sender);      // "RDS Text" and "RDS Station"

private:
    uint16_t ConsoleVolume = 0;  // the level last read with GetVolume
    bool ConsoleMuted = false;
    double ConsoleStartFrequency = 0;  // MHz
};

extern TForm1 *Form1;
