/*
 * Works out a line's unit price by multiplying the project's percentages onto its base price;
 * getWorkPrice turns absent values into 0 and leaves the rule to workUnitPrice.
 */
#include "domain/entities/work_price.h"

#include "domain/entities/project_entity.h"
#include "domain/entities/work_entity.h"

double workUnitPrice(double price, double priceExec, double percent, double percentExec, double boost, bool isExec)
{
    if (isExec) {
        // An executor price set on the line is the executor's own: no modifiers.
        if (priceExec > 0)
            return priceExec;
        // Reached also when priceExec is 0 or negative. Price 1000, percent 10, percentExec 20 and
        // boost 5 give 1000 * 0.9 * 0.8 * 1.05 = 756, against 945 for the client.
        return price * (1 - percent / 100) * (1 - percentExec / 100) * (1 + boost / 100);
    }
    return price * (1 - percent / 100) * (1 + boost / 100);
}

double getWorkPrice(const WorkEntity& work, const ProjectEntity& project, bool isExec)
{
    return workUnitPrice(work.price.value_or(0.0), work.priceExec.value_or(0.0),
        static_cast<double>(project.percent.value_or(0)), static_cast<double>(project.percentExec.value_or(0)),
        static_cast<double>(project.boostCoefficient.value_or(0)), isExec);
}
