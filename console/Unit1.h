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

    TEdit EFrequency;
    TButton Button6;
    TButton Button4;
    TButton Button5;
    TButton Button10;
    TTrackBar TrackBar1;
    TButton Button3;
    TButton Button1;
    TButton Button2;
    TEdit Edit3;
    TButton Button8;
    TEdit Edit2;
    TButton Button7;
    TMemo Memo1;
    TButton Button9;
    TTimer Timer1;

    void FormCreate(TObject *Sender);
    void FormClose(TObject *Sender);
    void Button1Click(TObject *Sender);
    void Button2Click(TObject *Sender);
    void Button3Click(TObject *Sender);
    void Button4Click(TObject *Sender);
    void Button5Click(TObject *Sender);
    void Button6Click(TObject *Sender);
    void Button7Click(TObject *Sender);
    void Button8Click(TObject *Sender);
    void Button9Click(TObject *Sender);
    void Button10Click(TObject *Sender);
    void TrackBar1Change(TObject *Sender);
    void Timer1Timer(TObject *Sender);

private:
    uint16_t ConsoleVolume = 0;  // the level last read with GetVolume
    bool ConsoleMuted = false;
    double ConsoleStartFrequency = 0;  // MHz
};

extern TForm1 *Form1;
