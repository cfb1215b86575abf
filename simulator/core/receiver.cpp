/*
 * Turns the time that has passed into received RDS groups. Each getter here first runs catchUp(),
 * which moves the tuner on, draws the groups due from the tuned station's source and hands each,
 * after its noise, to the meter and the decoder. The count of groups runs from the moment the
 * tuner settled, so a new channel or search clears it together with the decoder and the meter.
 */
#include "receiver.h"

#include "rds_encoder.h"

namespace {

int firstChannel(const Band &band) { return band.stations.empty() ? kBandFirstChannel : band.stations.front().channel; }

std::unique_ptr<GroupSource> sourceFor(const StationSpec &station)
{
    if (!station.recordedGroups.empty())
        return std::make_unique<RecordedGroups>(station.recordedGroups);
    // A station without RDS gets no entry in onAir_: it can still be tuned, but catchUp() feeds
    // nothing and the quality stays at its level.
    if (!station.encodesRds())
        return nullptr;
    EncoderSettings settings;
    settings.programmeId = *station.programmeId;
    settings.stationName = station.stationName;
    settings.radioTexts = station.radioTexts;
    settings.clockOffsetHalfHours = station.clockOffsetHalfHours;
    return std::make_unique<RdsEncoder>(settings);
}

}  // namespace

Receiver::Receiver(Band band, const TimeSource &time)
    : band_(std::move(band)),
      time_(time),
      tuner_([this](int channel) { return levelAt(channel); }, band_.seekThreshold, firstChannel(band_))
{
    for (const auto &station : band_.stations) {
        auto source = sourceFor(station);
        if (!source)
            continue;
        onAir_.emplace(station.channel, OnAir{std::move(source),
                                              BlockNoise(station.lossPercent, static_cast<uint32_t>(station.channel))});
    }
    // The tuner is built with a settling time of 0; without this the first catchUp() would count
    // groups due from the clock's zero.
    tuner_.tune(firstChannel(band_), time_.nowMilliseconds());
    startListening();
}

int Receiver::levelAt(int channel) const
{
    const StationSpec *station = band_.stationAt(channel);
    return station ? station->level : 0;
}

void Receiver::startListening()
{
    decoder_.reset();
    meter_.reset();
    groupsReceived_ = 0;
}

bool Receiver::tune(int channel)
{
    if (!tuner_.tune(channel, time_.nowMilliseconds()))
        return false;
    startListening();
    return true;
}

void Receiver::seek(bool upward)
{
    tuner_.startSeek(upward, time_.nowMilliseconds());
    // catchUp() feeds nothing during a search, so the count is still 0 when the tuner settles.
    startListening();
}

bool Receiver::setVolume(int level)
{
    if (level < 0)
        return false;
    volume_ = level;
    return true;
}

void Receiver::catchUp()
{
    int64_t now = time_.nowMilliseconds();
    tuner_.update(now);
    if (tuner_.seeking())
        return;
    auto station = onAir_.find(tuner_.channel());
    if (station == onAir_.end())
        return;

    // Only the groups come faster at a higher rate: each is stamped with the
    // real moment it went out, so the clock groups tell the real time and a
    // text stays on air as long as it would.
    int64_t settledAt = tuner_.settledAtMilliseconds();
    // Rounded down: 1000 ms at rate 1 make 11 groups due, the 11th stamped 963 ms after settling.
    // A clock set back makes this smaller than groupsReceived_, and nothing is fed until it has
    // caught up.
    int64_t due = groupsSentWithin(now - settledAt, band_.rdsRate);
    // Skipped groups are not drawn from the source: with 10000 due and none received, the count
    // jumps to 5904 and the last 4096 are fed.
    if (due - groupsReceived_ > kMostGroupsPerCatchUp)
        groupsReceived_ = due - kMostGroupsPerCatchUp;
    while (groupsReceived_ < due) {
        ++groupsReceived_;
        int64_t sentAt = settledAt + groupSentAfter(groupsReceived_, band_.rdsRate);
        RdsGroup group = station->second.noise.apply(station->second.source->next(sentAt));
        meter_.record(group);
        decoder_.feed(group);
    }
}

int Receiver::channel()
{
    catchUp();
    return tuner_.channel();
}

bool Receiver::seeking()
{
    catchUp();
    return tuner_.seeking();
}

int Receiver::signalQuality()
{
    catchUp();
    if (tuner_.seeking())
        return 0;
    return meter_.quality(levelAt(tuner_.channel()));
}

std::optional<uint16_t> Receiver::programmeId()
{
    catchUp();
    return decoder_.programmeId();
}

std::optional<std::u16string> Receiver::stationName()
{
    catchUp();
    return decoder_.stationName();
}

std::optional<std::u16string> Receiver::radioText()
{
    catchUp();
    return decoder_.radioText();
}

std::optional<ClockTime> Receiver::clockTime()
{
    catchUp();
    return decoder_.clockTime();
}
